#include "platform/Clock.hpp"

#include <algorithm>

namespace quorvane {

void PauseSeconds(Clock& clock, double seconds) {
    constexpr int kMaxReadings = 10000;
    const double start = clock.now();
    // Readings come about 1 ms apart. Those that fall within one tick of the
    // clock would all read the same, so they are counted without waking for each.
    int readings = 0;
    while (readings < kMaxReadings) {
        const int step = std::clamp(clock.msToNextTick(), 1, kMaxReadings - readings);
        clock.wait(step);
        readings += step;
        if (clock.now() - start >= seconds) return;
    }
}

}  // namespace quorvane
