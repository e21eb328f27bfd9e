#pragma once

#include <cstdio>
#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/Display.hpp"
#include "platform/FrameWriter.hpp"

namespace quorvane {

// No terminal could be opened for the screen and keyboard.
class NoTerminal : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A signal from outside asked the program to end (SIGTERM, SIGHUP, SIGINT).
class SignalStop : public std::runtime_error {
public:
    explicit SignalStop(int signal) : std::runtime_error("signal"), signal_(signal) {}
    int signal() const { return signal_; }

private:
    int signal_;
};

// Writes all of `text` to `fd`, going on after interruptions.
void writeAll(int fd, std::string_view text);

// The user's terminal, through ncursesw: shows the Screen (only what changed),
// maps PC colours and glyphs, turns the terminal's keys into PC keys and owns
// the terminal's state, which it gives back on every way out.
class Terminal : public Display {
public:
    // Opens the terminal on standard input and output when both are terminals,
    // else on /dev/tty; throws NoTerminal when there is none.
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
    // so they stay readable; with `toCursor` the output ends at the cursor, where
    // a report follows. Safe to call more than once.
    void close(bool toCursor);

    // Whether standard input and output are both the terminal itself.
    bool onStandardStreams() const { return onStandardStreams_; }
    // Waits for one key on the restored terminal, without echo, after dropping
    // every key typed so far.
    void waitForKeyAfterClose(int settleMs);

private:
    void setUpScreen();
    void drawAll();
    void readAvailableKeys();
    void takeKey(int status, unsigned int value);
    void takeEscape();
    void queue(Key key);
    void actOnSignals();
    void resize();
    void writeLastScreen(bool toCursor);

    std::FILE* in_ = nullptr;
    std::FILE* out_ = nullptr;
    int inFd_ = -1;
    int outFd_ = -1;
    bool ownStreams_ = false;
    bool onStandardStreams_ = false;
    bool open_ = false;
    bool unicode_ = true;
    bool tooSmall_ = false;
    Screen wanted_;
    bool wantedCursor_ = false;
    std::deque<Key> keys_;
    std::optional<FrameWriter> writer_;
};

}  // namespace quorvane
