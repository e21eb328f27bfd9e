#pragma once

#include <optional>
#include <string_view>

namespace quorvane {

// The terminal's line modes and the signals that concern the terminal. Signal
// handlers only note what arrived and wake the wait through a pipe (saving
// errno, which they would otherwise change under the interrupted code); the
// program acts on the notes between waits. SIGTSTP is the exception: it is
// held blocked, and its note is the signal pending. A crash signal is the exception:
// its handler puts the terminal back at once and lets the signal end the
// process. The state that handlers share lives in TerminalModes.cpp alone.
class TerminalModes {
  public:
    // Remembers the line modes of the terminal at `fd` as they were found.
    explicit TerminalModes(int fd);
    ~TerminalModes();
    TerminalModes(const TerminalModes&) = delete;
    TerminalModes& operator=(const TerminalModes&) = delete;

    // Keys one at a time as typed, with no echo and no signals from keys (Ctrl-C
    // is a key), and reads that never wait.
    void setRaw();
    // The modes as found; false when the terminal refused them (it is gone).
    bool restore();

    // The suspend character of the modes as found (VSUSP, normally Ctrl-Z),
    // which arrives as a byte while the program's modes are set; none where
    // the terminal has none or its signal characters were off.
    std::optional<unsigned char> suspendCharacter() const;
    // Whether a stop would be kept: false for an orphaned process group,
    // which nothing could continue (the kernel drops such a stop).
    bool canStop() const;

    // Catches the stop signals (which stay caught until the end, so that a key
    // wait after the end still ends on them), the resize and resume signals,
    // and the crash signals, whose handler writes `crashReset` to `outFd` and
    // restores the modes; holds the suspend signal back.
    void watchSignals(int outFd, std::string_view crashReset);
    // The resize, suspend, resume and crash signals go back to their defaults.
    void stopWatching();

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

    // Stops the process, as the suspend key would, unless a continue since
    // the stop was asked for cancelled it; returns once the process goes on,
    // and whether a stop was asked for.
    bool suspendProcess();

    // Waits for one key without echo on the modes as found, after a pause of
    // `settleMs` and dropping every key typed so far; also the rest of a key
    // that sends several bytes. A stop signal ends the wait as well.
    void waitForOneKey(int settleMs, int escapeDelayMs);

  private:
    int fd_;
};

}  // namespace quorvane
