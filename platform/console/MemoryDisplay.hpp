#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string_view>

#include "console/Display.hpp"
#include "system/ManualClock.hpp"

namespace quorvane {

// A display held in memory, with keys typed from a script and time kept by a
// ManualClock: a whole test runs on it in tests and measurements, without a terminal.
class MemoryDisplay : public Display {
  public:
    // Called when the program waits for a key and none is scripted: the place to
    // look at the screen and type the next keys. Without one, running out of keys
    // throws, so a test can never hang.
    using Starved = std::function<void(MemoryDisplay&)>;

    explicit MemoryDisplay(ManualClock& clock) : clock_(clock) {}

    void show(const Screen& screen, Cursor cursor) override;
    std::optional<Key> nextKey() override;
    void idle(int ms, IdleEnd end) override;
    void discardKeys() override { keys_.clear(); }
    void beep() override { ++beeps_; }

    void type(std::string_view text);
    void press(Key key) {
        starvedMs_ = 0;
        keys_.push_back(key);
    }
    void onStarved(Starved starved) { starved_ = std::move(starved); }

    const Screen& screen() const { return screen_; }
    bool cursorVisible() const { return cursorVisible_; }
    int beeps() const { return beeps_; }
    bool hasKeys() const { return !keys_.empty(); }

  private:
    ManualClock& clock_;
    std::deque<Key> keys_;
    Starved starved_;
    Screen screen_;
    bool cursorVisible_ = false;
    int beeps_ = 0;
    std::int64_t starvedMs_ = 0;
};

}  // namespace quorvane
