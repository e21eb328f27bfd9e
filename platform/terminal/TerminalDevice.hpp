#pragma once

#include <optional>

namespace quorvane {

// The file descriptors of the user's terminal: standard input and output when
// both are the terminal, else /dev/tty opened for both, and closed at the end.
class TerminalDevice {
  public:
    // Throws NoTerminal when the process has no terminal.
    TerminalDevice();
    ~TerminalDevice();
    TerminalDevice(const TerminalDevice&) = delete;
    TerminalDevice& operator=(const TerminalDevice&) = delete;

    int in() const { return in_; }
    int out() const { return out_; }
    // Whether standard input and output are both the terminal itself.
    bool onStandardStreams() const { return onStandardStreams_; }

    struct Size {
        int rows;
        int columns;
    };
    // The terminal's size as the kernel knows it, if it knows.
    std::optional<Size> size() const;

  private:
    int in_ = -1;
    int out_ = -1;
    bool own_ = false;
    bool onStandardStreams_ = false;
};

}  // namespace quorvane
