#pragma once

#include <cstdint>

namespace quorvane {

// The 24-bit linear congruential generator: x' = (x * 16598013 + 12820163) mod 2^24.
class Random {
  public:
    static constexpr std::uint32_t kStartState = 0x050000;  // 327680

    // The next value v, 0 <= v < 1.
    double draw();

    // Seeds from a clock reading: bits 8-23 of the state become the upper two
    // 16-bit words of the reading as an IEEE double, XORed; bits 0-7 stay.
    void seed(double clockValue);

    std::uint32_t state() const { return state_; }

  private:
    std::uint32_t state_ = kStartState;
};

}  // namespace quorvane
