#pragma once

#include <termios.h>

#include <optional>

namespace quorvane {

// Sets the line modes of the terminal at `fd`, again after a signal
// interrupted the call (TCSADRAIN waits for the output to drain, and a signal
// may come meanwhile); false when the terminal refused them. Safe in a
// signal handler.
bool setLineModes(int fd, int when, const termios& modes);

// The terminal's line modes: as they were found, the program's own, and
// those of the key wait after the terminal is given back.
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
    // The modes as found, but one key at a time and no echo, for the key wait
    // after the terminal is given back: the signal keys work as the kernel's
    // own, but Ctrl-C and Ctrl-\ are keys like any other (not SIGINT or
    // SIGQUIT, which would end the program as those signals, or with a core).
    void setForKeyWait();
    // The modes as found; false when the terminal refused them (it is gone).
    bool restore();

    int fd() const { return fd_; }
    // The modes as found; none where `fd` is no terminal.
    const std::optional<termios>& found() const { return found_; }
    // The suspend character of the modes as found (VSUSP, normally Ctrl-Z),
    // which arrives as a byte while the program's modes are set; none where
    // the terminal has none or its signal characters were off.
    std::optional<unsigned char> suspendCharacter() const;

  private:
    int fd_;
    std::optional<termios> found_;
};

}  // namespace quorvane
