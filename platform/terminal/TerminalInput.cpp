#include "terminal/TerminalInput.hpp"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <string_view>
#include <utility>

namespace quorvane {

TerminalInput::TerminalInput(int fd, KeyDecoder decoder, Now now,
                             std::optional<unsigned char> suspendByte, Poll poll)
    : fd_(fd),
      decoder_(std::move(decoder)),
      now_(std::move(now)),
      suspendByte_(suspendByte),
      poll_(std::move(poll)) {}

// Only what the terminal holds ready is read, so that a read never waits,
// whatever modes another program left on it (a shell's, while the program
// was stopped by SIGSTOP, which gives nothing back): in canonical mode the
// terminal holds nothing ready until a line is complete. An error other than
// an interruption (EIO once it hung up) means the terminal has gone.
void TerminalInput::read() {
    if (gone_) return;
    char buffer[4096];
    for (;;) {
        pollfd ready{fd_, POLLIN, 0};
        if (poll(&ready, 1, 0) <= 0) break;
        const ssize_t got = ::read(fd_, buffer, sizeof buffer);
        if (got > 0) {
            pending_.append(buffer, static_cast<std::size_t>(got));
            decodePending(MoreBytes::mayFollow);
            // The wait for the rest of a key counts from its last byte.
            pendingSinceMs_ = now_();
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK) gone_ = true;
        break;
    }
    if (!pending_.empty() && escapeWaitLeft() == 0) decodePending(MoreBytes::none);
}

std::optional<Key> TerminalInput::take() {
    return keys_.take();
}

void TerminalInput::discard() {
    pending_.clear();
    keys_.clear();
}

bool TerminalInput::takeSuspend() {
    return std::exchange(suspendTyped_, false);
}

void TerminalInput::expectCursorReport() {
    reportExpected_ = true;
    report_.reset();
}

std::optional<TerminalInput::CursorPosition> TerminalInput::awaitCursorReport(int ms) {
    // The wait itself is real time (poll), so is its deadline.
    const std::int64_t deadline = monotonicMillis() + ms;
    for (;;) {
        read();
        if (report_ || gone_ || !reportExpected_) return report_;
        const std::int64_t left = deadline - monotonicMillis();
        if (left <= 0) return std::nullopt;
        wait(static_cast<int>(left), -1);
    }
}

// Any of POLLHUP, POLLERR and POLLNVAL means the terminal has gone, also
// together with POLLIN: a terminal that hung up stays readable (at its end of
// file) for ever, and taking the 0 bytes a read then returns for "no key yet"
// would wake every wait at once and spin. So does readable with nothing to
// read, which in the program's modes (a read never waits) is that end of file;
// it is counted here, at the wait, since between two waits the terminal may
// have been given back and read by another program.
TerminalInput::Woken TerminalInput::wait(int ms, int wakeFd) {
    const int timeout = pending_.empty() ? ms : std::min(ms, escapeWaitLeft());
    pollfd waits[2] = {{fd_, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    poll_(waits, wakeFd >= 0 ? 2 : 1, timeout);
    const short events = waits[0].revents;
    int waiting = 0;
    if ((events & (POLLHUP | POLLERR | POLLNVAL)) != 0 ||
        ((events & POLLIN) != 0 && (ioctl(fd_, FIONREAD, &waiting) != 0 || waiting == 0))) {
        gone_ = true;
    }
    Woken woken;
    woken.hungUp = gone_;
    woken.signalled = (waits[1].revents & POLLIN) != 0;
    return woken;
}

void TerminalInput::waitForOneKey(TerminalModes& modes, TerminalSignals& signals, int settleMs) {
    if (!modes.found()) return;
    signals.watchKeyWait(modes);
    modes.setForKeyWait();
    const timespec settle{settleMs / 1000, (settleMs % 1000) * 1000000L};
    nanosleep(&settle, nullptr);
    tcflush(fd_, TCIFLUSH);
    discard();
    // A stop signal ends the wait as a key would. Its note alone cannot: one
    // that comes after the look at it and before the wait (or is handled on
    // another thread) would leave the wait waiting for a key; the wake stays
    // readable until looked at.
    while (signals.stopSignal() == 0 && !hasKey() && !gone_) {
        if (signals.resumed()) modes.setForKeyWait();
        const Woken woken = wait(std::numeric_limits<int>::max(), signals.wakeFd());
        if (woken.signalled) signals.clearWake();
        read();
    }
    // The rest of what the key sent: a key not in the table, or Alt and a
    // key, which arrive as Esc and the key; none of it is left to the shell.
    pollfd more{fd_, POLLIN, 0};
    char byte = 0;
    while (poll_(&more, 1, kEscDelayMs) > 0 && ::read(fd_, &byte, 1) > 0) {
    }
    discard();
    signals.stopWatchingKeyWait();
    modes.restore();
}

void TerminalInput::decodePending(MoreBytes more) {
    const AlsoExpected also{suspendByte_,
                            reportExpected_ ? CursorReport::expected : CursorReport::notExpected};
    const KeyDecoder::Keys decoded = decoder_.decodeAll(pending_, more, also);
    for (const Key key : decoded.keys) keys_.push(key);
    if (decoded.suspend) suspendTyped_ = true;
    if (decoded.cursorReport) {
        report_ = decoded.cursorReport;
        reportExpected_ = false;
    }
    pending_.erase(0, decoded.length);
}

int TerminalInput::escapeWaitLeft() const {
    const int delay = reportUnderWay() ? kReportPiecesMs : kEscDelayMs;
    return static_cast<int>(std::max<std::int64_t>(0, pendingSinceMs_ + delay - now_()));
}

bool TerminalInput::reportUnderWay() const {
    return reportExpected_ && beginsCursorReport(pending_);
}

}  // namespace quorvane
