#pragma once

#include <cstdint>
#include <functional>

#include "system/Clock.hpp"

namespace quorvane {

// The operating system's time of day. Waiting is handed to `waiter`, so that the
// terminal is looked after (keys kept, resizes drawn) while the program pauses.
class SystemClock : public Clock {
  public:
    using Waiter = std::function<void(int ms)>;

    explicit SystemClock(Waiter waiter = {});

    double now() override;
    int msToNextTick() override;
    void wait(int ms) override;
    std::int64_t monotonicMicros() override;

  private:
    static std::int64_t msSinceMidnight();
    Waiter waiter_;
};

// The operating system's monotonic time in milliseconds: for timeouts that
// must not jump with the time of day.
std::int64_t monotonicMillis();

}  // namespace quorvane
