/*
 * The constructor takes one snapshot of the modes, and each later change starts from a copy of it,
 * so the raw and key-wait modes never build on one another. Without a snapshot the setters do
 * nothing and restore() reports success. The destructor restores as well, so the descriptor must
 * still be open then.
 */
#include "terminal/TerminalModes.hpp"

#include <unistd.h>

#include <cerrno>

namespace quorvane {

bool setLineModes(int fd, int when, const termios& modes) {
    while (tcsetattr(fd, when, &modes) != 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

TerminalModes::TerminalModes(int fd) : fd_(fd) {
    termios modes{};
    if (tcgetattr(fd, &modes) == 0) found_ = modes;
}

TerminalModes::~TerminalModes() {
    restore();
}

void TerminalModes::setRaw() {
    if (!found_) return;
    termios raw = *found_;
    // With ICRNL off Enter arrives as 13, not 10; with IXON off Ctrl-S and Ctrl-Q arrive as bytes.
    raw.c_iflag &=
        ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    setLineModes(fd_, TCSADRAIN, raw);
}

void TerminalModes::setForKeyWait() {
    if (!found_) return;
    termios quiet = *found_;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    quiet.c_cc[VINTR] = _POSIX_VDISABLE;
    quiet.c_cc[VQUIT] = _POSIX_VDISABLE;
    // A blocking read returns as soon as one byte is there.
    quiet.c_cc[VMIN] = 1;
    quiet.c_cc[VTIME] = 0;
    setLineModes(fd_, TCSANOW, quiet);
}

bool TerminalModes::restore() {
    return !found_ || setLineModes(fd_, TCSADRAIN, *found_);
}

std::optional<unsigned char> TerminalModes::suspendCharacter() const {
    if (!found_ || (found_->c_lflag & ISIG) == 0) return std::nullopt;
    const cc_t character = found_->c_cc[VSUSP];
    if (character == _POSIX_VDISABLE) return std::nullopt;
    return character;
}

}  // namespace quorvane
