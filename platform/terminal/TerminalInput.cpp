#include "terminal/TerminalInput.hpp"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>
#include <utility>

namespace quorvane {

namespace {

// Keys a terminal can send beyond this many waiting are dropped, as a full PC
// keyboard buffer drops them.
constexpr std::size_t kMaxTypeAhead = 4096;

}  // namespace

TerminalInput::TerminalInput(int fd, KeyDecoder decoder, Now now)
    : fd_(fd), decoder_(std::move(decoder)), now_(std::move(now)) {}

void TerminalInput::read() {
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::read(fd_, buffer, sizeof buffer)) > 0) {
        pending_.append(buffer, static_cast<std::size_t>(got));
        decodePending(false);
        // The wait for the rest of a key counts from its last byte.
        pendingSinceMs_ = now_();
    }
    if (!pending_.empty() && escapeWaitLeft() == 0) decodePending(true);
}

std::optional<Key> TerminalInput::take() {
    if (keys_.empty()) return std::nullopt;
    const Key key = keys_.front();
    keys_.pop_front();
    return key;
}

void TerminalInput::discard() {
    pending_.clear();
    keys_.clear();
}

TerminalInput::Woken TerminalInput::wait(int ms, int wakeFd) const {
    const int timeout = pending_.empty() ? ms : std::min(ms, escapeWaitLeft());
    pollfd waits[2] = {{fd_, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    poll(waits, wakeFd >= 0 ? 2 : 1, timeout);
    Woken woken;
    // A terminal that hung up without a SIGHUP would wake every wait at once.
    woken.hungUp = (waits[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0 &&
                   (waits[0].revents & POLLIN) == 0;
    woken.signalled = (waits[1].revents & POLLIN) != 0;
    return woken;
}

void TerminalInput::decodePending(bool complete) {
    std::string_view rest = pending_;
    while (!rest.empty()) {
        const KeyDecoder::Result result = decoder_.decode(rest, complete);
        if (result.length == 0) break;
        if (result.key && keys_.size() < kMaxTypeAhead) keys_.push_back(*result.key);
        rest.remove_prefix(result.length);
    }
    pending_.erase(0, pending_.size() - rest.size());
}

int TerminalInput::escapeWaitLeft() const {
    return static_cast<int>(std::max<std::int64_t>(0, pendingSinceMs_ + kEscDelayMs - now_()));
}

}  // namespace quorvane
