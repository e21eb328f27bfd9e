/*
 * Stands in for a terminal by keeping a copy of the last screen shown and serving keys from a
 * queue, while idle moves the manual clock instead of sleeping.
 */
#include "console/MemoryDisplay.hpp"

#include <stdexcept>

namespace quorvane {

namespace {
// A program that waits this long for a key that no script will type is stuck.
constexpr std::int64_t kStarvedLimitMs = 60LL * 60 * 1000;
}  // namespace

void MemoryDisplay::show(const Screen& screen, Cursor cursor) {
    screen_ = screen;
    cursorVisible_ = cursor == Cursor::visible;
}

std::optional<Key> MemoryDisplay::nextKey() {
    if (keys_.empty()) return std::nullopt;
    const Key key = keys_.front();
    keys_.pop_front();
    return key;
}

void MemoryDisplay::idle(int ms, IdleEnd end) {
    const bool untilKey = end == IdleEnd::onKey;
    // The callback may type keys, so the queue is tested again before the clock moves.
    if (untilKey && keys_.empty() && starved_) starved_(*this);
    if (untilKey && !keys_.empty()) return;
    clock_.advance(ms);
    if (!untilKey) return;
    // Only waits for a key add up here, and typing resets the sum, so pauses to a deadline never
    // throw.
    starvedMs_ += ms;
    if (starvedMs_ > kStarvedLimitMs)
        throw std::logic_error("the program waits for a key that no script types");
}

void MemoryDisplay::type(std::string_view text) {
    starvedMs_ = 0;
    for (const char c : text) keys_.push_back(Key::character(static_cast<std::uint8_t>(c)));
}

}  // namespace quorvane
