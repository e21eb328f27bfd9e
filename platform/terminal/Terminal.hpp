#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "console/Display.hpp"
#include "terminal/FrameWriter.hpp"
#include "terminal/KeyDecoder.hpp"
#include "terminal/TerminalDescription.hpp"
#include "terminal/TerminalModes.hpp"

namespace quorvane {

// The user's terminal, owned by this program alone through its terminfo
// description: shows the Screen (only what changed), turns the terminal's
// bytes into PC keys, keeps the line modes, and gives the terminal back on
// every way out, also while suspended.
class Terminal : public Display {
  public:
    // Opens the terminal on standard input and output when both are terminals,
    // else on /dev/tty; throws NoTerminal, with the terminal untouched, when
    // there is none or its description cannot show the quiz.
    Terminal();
    ~Terminal() override;
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    void show(const Screen& screen, bool cursorVisible) override;
    std::optional<Key> nextKey() override;
    void idle(int ms, bool untilKey) override;
    void discardKeys() override;
    void beep() override;

    // Gives the terminal back as it was found. Where the program drew on the
    // alternate screen, the last screen's rows are written to the normal screen
    // so they stay readable; with `toCursor` the terminal's cursor ends where
    // the program's was, where a report follows. Safe to call more than once.
    void close(bool toCursor);

    // Whether standard input and output are both the terminal itself.
    bool onStandardStreams() const { return onStandardStreams_; }
    // Waits for one key on the restored terminal, without echo, after dropping
    // every key typed so far.
    void waitForKeyAfterClose(int settleMs);

  private:
    // The file descriptors, opened before anything else is known.
    struct Device {
        Device();
        ~Device();
        int in = -1;
        int out = -1;
        bool own = false;
        bool onStandardStreams = false;
    };

    void takeOver();
    std::string giveBackStrings() const;
    void drawAll();
    void drawNotice();
    void readSize();
    void readKeys();
    void decodePending(bool complete);
    bool escapeWaitOver() const;
    int escapeWaitLeft() const;
    bool keyReady() const { return !keys_.empty() && !tooSmall_; }
    void actOnSignals();
    void suspend();
    void finishOnScreen(bool toCursor);

    Device device_;
    bool onStandardStreams_ = false;
    TerminalDescription description_;
    TerminalModes modes_;
    FrameWriter writer_;
    KeyDecoder decoder_;
    bool alternateScreen_ = false;
    bool open_ = false;
    int rows_ = Screen::kRows;
    int columns_ = Screen::kColumns;
    bool tooSmall_ = false;
    Screen wanted_;
    bool wantedCursor_ = false;
    std::string pending_;  // bytes read that do not make a whole key yet
    std::int64_t pendingSinceMs_ = 0;
    std::deque<Key> keys_;
};

}  // namespace quorvane
