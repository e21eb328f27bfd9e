#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "console/Display.hpp"
#include "console/KeyQueue.hpp"
#include "system/ManualClock.hpp"

namespace quorvane {

// A display held in memory, with keys typed from a script and time kept by a
// ManualClock: a whole test runs on it in tests and measurements, without a
// terminal. Typed keys go through the same KeyQueue as the terminal's, so a
// break key drops the keys typed before it here too.
class MemoryDisplay : public Display {
  public:
    // Called when the program waits for a key and none is scripted: the place to
    // look at the screen and type the next keys. Without one, running out of keys
    // throws, so a test can never hang.
    using Starved = std::function<void(MemoryDisplay&)>;

    // One time the program left the display to wait to a deadline with a screen
    // shown (a pause, or the wait for a tune): that screen and how long it lasted.
    struct Pause {
        Screen screen;
        std::int64_t ms = 0;
    };

    explicit MemoryDisplay(ManualClock& clock) : clock_(clock) {}

    void show(const Screen& screen, Cursor cursor) override;
    std::optional<Key> nextKey() override;
    void idle(int ms, IdleEnd end) override;
    void discardKeys() override { keys_.clear(); }
    void beep() override { ++beeps_; }

    void type(std::string_view text);
    void press(Key key);
    void onStarved(Starved starved) { starved_ = std::move(starved); }
    // Called as each pause begins.
    void onPause(std::function<void()> paused) { paused_ = std::move(paused); }

    const Screen& screen() const { return screen_; }
    bool cursorVisible() const { return cursorVisible_; }
    int beeps() const { return beeps_; }
    bool hasKeys() const { return !keys_.empty(); }
    // Every pause so far, in order. Waits that follow one another with no
    // screen shown between them are one pause.
    const std::vector<Pause>& pauses() const { return pauses_; }

  private:
    void pass(int ms);

    ManualClock& clock_;
    KeyQueue keys_;
    Starved starved_;
    std::function<void()> paused_;
    Screen screen_;
    bool cursorVisible_ = false;
    int beeps_ = 0;
    std::int64_t starvedMs_ = 0;
    std::vector<Pause> pauses_;
    bool shownSincePause_ = true;
};

}  // namespace quorvane
