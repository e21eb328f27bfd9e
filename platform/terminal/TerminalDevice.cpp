/*
 * The constructor settles which descriptors to use; the size query and the destructor rely on that
 * choice.
 */
#include "terminal/TerminalDevice.hpp"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "system/ProgramEnd.hpp"

namespace quorvane {

TerminalDevice::TerminalDevice() {
    onStandardStreams_ = isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
    if (onStandardStreams_) {
        in_ = STDIN_FILENO;
        out_ = STDOUT_FILENO;
        return;
    }
    in_ = out_ = ::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (in_ < 0) throw NoTerminal("no terminal to show the quiz on");
    own_ = true;
}

TerminalDevice::~TerminalDevice() {
    // When opened here, in_ and out_ are the same descriptor, so one close releases both.
    if (own_) ::close(in_);
}

std::optional<TerminalDevice::Size> TerminalDevice::size() const {
    winsize size{};
    // A zero row or column count is treated as unknown.
    if (ioctl(out_, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0)
        return std::nullopt;
    return Size{size.ws_row, size.ws_col};
}

}  // namespace quorvane
