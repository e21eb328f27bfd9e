#pragma once

#include <cstdint>

#include "system/Clock.hpp"

namespace quorvane {

// The operating system's time of day and monotonic time.
class SystemClock : public Clock {
  public:
    double now() override;
    int msToNextTick() override;
    std::int64_t monotonicMicros() override;

  private:
    static std::int64_t msSinceMidnight();
};

// The operating system's monotonic time in milliseconds: for timeouts that
// must not jump with the time of day.
std::int64_t monotonicMillis();

}  // namespace quorvane
