/*
 * Reads the system's real-time clock for the local time of day, which can jump when the clock is
 * set, and its monotonic clock for schedules and timeouts.
 */
#include "system/SystemClock.hpp"

#include <time.h>

namespace quorvane {

namespace {
std::int64_t monotonicNanos() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}
}  // namespace

std::int64_t SystemClock::msSinceMidnight() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    // Local wall-clock fields, not elapsed time: 01:02:03.5 gives 3723500.
    return (local.tm_hour * 3600LL + local.tm_min * 60LL + local.tm_sec) * 1000 +
           now.tv_nsec / 1000000;
}

double SystemClock::now() {
    return timeOfDayReading(msSinceMidnight());
}

int SystemClock::msToNextTick() {
    return msToNextTickAt(msSinceMidnight());
}

std::int64_t SystemClock::monotonicMicros() {
    return monotonicNanos() / 1000;
}

// Counts from the same origin as monotonicMicros, not from midnight.
std::int64_t monotonicMillis() {
    return monotonicNanos() / 1000000;
}

}  // namespace quorvane
