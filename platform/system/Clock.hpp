#pragma once

#include <cstdint>

namespace quorvane {

// The time of day as the program sees it: seconds since midnight in hundredths,
// advancing in steps of the PC timer tick (65536 / 1193180 s, about 55 ms) and
// falling back to 0 at midnight; and a monotonic time. Every timed rule reads
// its time here, so that it can run against a manual clock in tests. Time is
// let pass by the display the program waits on (the Console's waits).
class Clock {
  public:
    virtual ~Clock() = default;

    // The current reading: seconds since midnight with two decimals, held at
    // single precision (the generator's seeding rule depends on its bits).
    virtual double now() = 0;

    // Milliseconds until the reading can next change (at least 1).
    virtual int msToNextTick() = 0;

    // A monotonic time in microseconds, for schedules that must not jump.
    virtual std::int64_t monotonicMicros() = 0;
};

// The PC timer counts kTimerCounts a second; the time of day moves on by one
// tick every kCountsPerTick counts. Whole numbers keep the arithmetic exact.
inline constexpr std::int64_t kTimerCounts = 1193180;
inline constexpr std::int64_t kCountsPerTick = 65536;

// The reading of a clock that stands `msSinceMidnight` into the day: the start
// of the current timer tick, in hundredths, at single precision.
double timeOfDayReading(std::int64_t msSinceMidnight);
// Milliseconds from `msSinceMidnight` until the next timer tick (at least 1).
int msToNextTickAt(std::int64_t msSinceMidnight);

}  // namespace quorvane
