/*
 * Waits move a manual clock instead of sleeping, and keys come from a queue that scripts or the
 * starved callback fill; showing a screen makes the next deadline wait open a new pause.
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
    shownSincePause_ = true;
}

std::optional<Key> MemoryDisplay::nextKey() {
    return keys_.take();
}

void MemoryDisplay::idle(int ms, IdleEnd end) {
    if (end == IdleEnd::atDeadline) {
        pass(ms);
        return;
    }
    if (keys_.empty() && starved_) starved_(*this);
    // A key typed by the callback ends the wait with no time passed.
    if (!keys_.empty()) return;
    clock_.advance(ms);
    starvedMs_ += ms;
    // Only press resets the sum, so with 1000 ms waits the 3601st without a key typed throws.
    if (starvedMs_ > kStarvedLimitMs)
        throw std::logic_error("the program waits for a key that no script types");
}

void MemoryDisplay::pass(int ms) {
    // True from construction, so the first wait adds the record that back() needs below.
    if (shownSincePause_) {
        pauses_.push_back(Pause{screen_, 0});
        shownSincePause_ = false;
        if (paused_) paused_();
    }
    pauses_.back().ms += ms;
    clock_.advance(ms);
}

void MemoryDisplay::type(std::string_view text) {
    for (const char c : text) press(Key::character(static_cast<std::uint8_t>(c)));
}

void MemoryDisplay::press(Key key) {
    starvedMs_ = 0;
    keys_.push(key);
}

}  // namespace quorvane
