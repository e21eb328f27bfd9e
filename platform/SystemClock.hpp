#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "platform/Clock.hpp"

namespace quorvane {

// The reading of a clock that stands `msSinceMidnight` into the day: the start
// of the current timer tick, in hundredths, at single precision.
double timeOfDayReading(std::int64_t msSinceMidnight);
// Milliseconds from `msSinceMidnight` until the next timer tick (at least 1).
int msToNextTickAt(std::int64_t msSinceMidnight);

// The operating system's time of day. Waiting is handed to `waiter`, so that the
// terminal is looked after (keys kept, resizes drawn) while the program pauses.
class SystemClock : public Clock {
  public:
    using Waiter = std::function<void(int ms)>;

    explicit SystemClock(Waiter waiter = {});
    void setWaiter(Waiter waiter) { waiter_ = std::move(waiter); }

    double now() override;
    int msToNextTick() override;
    void wait(int ms) override;
    std::int64_t monotonicMicros() override;

  private:
    static std::int64_t msSinceMidnight();
    Waiter waiter_;
};

// A clock that moves only when the program waits: for tests and measurements.
class ManualClock : public Clock {
  public:
    explicit ManualClock(std::int64_t startMsSinceMidnight = 12 * 3600 * 1000)
        : ms_(startMsSinceMidnight) {}

    double now() override { return timeOfDayReading(ms_ % kDayMs); }
    int msToNextTick() override { return msToNextTickAt(ms_ % kDayMs); }
    void wait(int ms) override { advance(ms); }
    std::int64_t monotonicMicros() override { return ms_ * 1000; }

    void advance(std::int64_t ms) { ms_ += ms; }
    std::int64_t elapsedMs() const { return ms_; }

    static constexpr std::int64_t kDayMs = 24LL * 3600 * 1000;

  private:
    std::atomic<std::int64_t> ms_;  // read by the tune player's thread too
};

}  // namespace quorvane
