#include "system/Clock.hpp"

#include <algorithm>

namespace quorvane {

namespace {

// Ticks since midnight at `ms` (not negative).
std::int64_t ticksAt(std::int64_t ms) {
    return ms * kTimerCounts / (kCountsPerTick * 1000);
}
// The first millisecond at which tick `tick` has begun.
std::int64_t tickStartMs(std::int64_t tick) {
    return (tick * kCountsPerTick * 1000 + kTimerCounts - 1) / kTimerCounts;
}
}  // namespace

double timeOfDayReading(std::int64_t msSinceMidnight) {
    const std::int64_t tick = ticksAt(msSinceMidnight);
    const std::int64_t hundredths = tick * kCountsPerTick * 100 / kTimerCounts;
    const float seconds = static_cast<float>(hundredths / 100);
    return static_cast<double>(seconds + static_cast<float>(hundredths % 100) / 100.0f);
}

int msToNextTickAt(std::int64_t msSinceMidnight) {
    const std::int64_t next = tickStartMs(ticksAt(msSinceMidnight) + 1);
    return static_cast<int>(std::max<std::int64_t>(1, next - msSinceMidnight));
}

}  // namespace quorvane
