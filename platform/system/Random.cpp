/*
 * Advances a 24-bit state to draw fractions, and reseeds its upper 16 bits from a clock reading.
 */
#include "system/Random.hpp"

#include <bit>

namespace quorvane {

namespace {
constexpr std::uint32_t kMask = 0xFFFFFF;
constexpr std::uint32_t kMultiplier = 16598013;
constexpr std::uint32_t kIncrement = 12820163;
constexpr double kModulus = 16777216.0;
}  // namespace

double Random::draw() {
    state_ = static_cast<std::uint32_t>(
        (static_cast<std::uint64_t>(state_) * kMultiplier + kIncrement) & kMask);
    // The largest state, 16777215, still gives less than 1, and a double holds the quotient
    // exactly.
    return state_ / kModulus;
}

void Random::seed(double clockValue) {
    const auto bits = std::bit_cast<std::uint64_t>(clockValue);
    const auto upper = static_cast<std::uint32_t>(((bits >> 32) ^ (bits >> 48)) & 0xFFFF);
    state_ = (upper << 8) | (state_ & 0xFF);
}

}  // namespace quorvane
