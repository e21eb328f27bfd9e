/*
 * Turns the local time of day into a clock reading that moves in PC timer ticks, and tells how
 * long the current tick still lasts. The arithmetic sits in free functions that take the
 * milliseconds as an argument, so ManualClock gives the same readings for the same moment. Pauses
 * go to the waiter when one is set and otherwise to a plain sleep.
 */
#include "platform/SystemClock.hpp"

#include <time.h>

#include <algorithm>

namespace quorvane {

namespace {
// The PC timer counts 1193180 / 65536 ticks a second; whole numbers keep the
// arithmetic exact.
constexpr std::int64_t kTimerCounts = 1193180;
constexpr std::int64_t kCountsPerTick = 65536;

// Ticks since midnight at `ms` (not negative).
std::int64_t ticksAt(std::int64_t ms) {
    return ms * kTimerCounts / (kCountsPerTick * 1000);
}
// The first millisecond at which tick `tick` has begun.
std::int64_t tickStartMs(std::int64_t tick) {
    // Rounds up so that ticksAt agrees: tick 19 begins at 1043.58 ms, so this gives 1044, while
    // 1043 still counts as tick 18.
    return (tick * kCountsPerTick * 1000 + kTimerCounts - 1) / kTimerCounts;
}
}  // namespace

double timeOfDayReading(std::int64_t msSinceMidnight) {
    const std::int64_t tick = ticksAt(msSinceMidnight);
    // At 1000 ms the tick is 18, which began at 98 whole hundredths, so the reading is 0.98, held
    // as a float before it is widened.
    const std::int64_t hundredths = tick * kCountsPerTick * 100 / kTimerCounts;
    const float seconds = static_cast<float>(hundredths / 100);
    return static_cast<double>(seconds + static_cast<float>(hundredths % 100) / 100.0f);
}

int msToNextTickAt(std::int64_t msSinceMidnight) {
    const std::int64_t next = tickStartMs(ticksAt(msSinceMidnight) + 1);
    return static_cast<int>(std::max<std::int64_t>(1, next - msSinceMidnight));
}

SystemClock::SystemClock(Waiter waiter) : waiter_(std::move(waiter)) {}

std::int64_t SystemClock::msSinceMidnight() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    return (local.tm_hour * 3600LL + local.tm_min * 60LL + local.tm_sec) * 1000 +
           now.tv_nsec / 1000000;
}

double SystemClock::now() {
    return timeOfDayReading(msSinceMidnight());
}

int SystemClock::msToNextTick() {
    return msToNextTickAt(msSinceMidnight());
}

void SystemClock::wait(int ms) {
    if (waiter_) {
        waiter_(ms);
        return;
    }
    const timespec pause{ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&pause, nullptr);
}

std::int64_t SystemClock::monotonicMicros() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000LL + now.tv_nsec / 1000;
}

}  // namespace quorvane
