#pragma once

#include <string_view>

#include "terminal/TerminalModes.hpp"

namespace quorvane {

// The signals that concern the terminal. Signal handlers only note what
// arrived and wake the wait through a pipe (saving errno, which they would
// otherwise change under the interrupted code); the program acts on the
// notes between waits. SIGTSTP is the exception: it is held blocked, and its
// note is the signal pending. A crash signal is the exception: its handler
// puts the terminal back at once and lets the signal end the process. The
// state that handlers share lives in TerminalSignals.cpp alone.
class TerminalSignals {
  public:
    TerminalSignals();
    ~TerminalSignals();
    TerminalSignals(const TerminalSignals&) = delete;
    TerminalSignals& operator=(const TerminalSignals&) = delete;

    // Catches the stop signals (which stay caught until the end, so that a key
    // wait after the end still ends on them), the resize and resume signals,
    // and the crash signals, whose handler writes `crashReset` to `outFd` and
    // puts back the modes found by `modes`; holds the suspend signal back.
    void watch(int outFd, std::string_view crashReset, const TerminalModes& modes);
    // The resize, suspend, resume and crash signals go back to their defaults.
    void stopWatching();
    // For the key wait after the terminal was given back: a crash signal or
    // SIGQUIT from outside puts the modes found back as it ends the program
    // and ends the line the wait is on, as a key would (the screen is the
    // shell's again already), and each continue is noted, so that the wait
    // can set its modes again.
    void watchKeyWait(const TerminalModes& modes);
    void stopWatchingKeyWait();

    // Readable when a signal arrived (`clearWake` empties that) and while a
    // stop is asked for.
    int wakeFd() const;
    void clearWake();

    // What arrived since the last look; each look clears its note but the stop.
    int stopSignal() const;
    void stopFor(int signal);  // a hang-up seen without its signal
    bool resized();
    // A stop asked for (SIGTSTP or the suspend key) and not yet cancelled by
    // a later continue; suspendProcess takes it.
    bool suspendAsked() const;
    void askSuspend();  // the suspend key
    void cancelSuspend();
    bool resumed();

    // Stops the process (and its process group, where the suspend key asked
    // for it), unless a continue since the stop was asked for cancelled it;
    // returns once the process goes on, and whether a stop was asked for.
    bool suspendProcess();

  private:
    bool suspendKeyTyped_ = false;
};

}  // namespace quorvane
