#pragma once

#include <atomic>
#include <cstdint>

#include "system/Clock.hpp"

namespace quorvane {

// A clock that moves only when it is moved on (an in-memory display moves it
// as the program waits): for tests and measurements.
class ManualClock : public Clock {
  public:
    explicit ManualClock(std::int64_t startMsSinceMidnight = 12 * 3600 * 1000)
        : ms_(startMsSinceMidnight) {}

    double now() override { return timeOfDayReading(ms_ % kDayMs); }
    int msToNextTick() override { return msToNextTickAt(ms_ % kDayMs); }
    std::int64_t monotonicMicros() override { return ms_ * 1000; }

    void advance(std::int64_t ms) { ms_ += ms; }
    std::int64_t elapsedMs() const { return ms_; }

    static constexpr std::int64_t kDayMs = 24LL * 3600 * 1000;

  private:
    std::atomic<std::int64_t> ms_;  // read by the tune player's thread too
};

}  // namespace quorvane
