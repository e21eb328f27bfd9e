#pragma once

#include <cstdint>

namespace quorvane {

// Sample `index` of a tone of `frequency` Hz that lasts `frames` samples at
// ToneOutput::kSampleRate: a sine at a moderate level, faded in and out over
// 2 ms so that it starts and stops without a click, and never exactly 0
// (silence stays the only digital zero, so a tone's length can be read from
// the samples).
std::int16_t toneSample(int frequency, std::int64_t index, std::int64_t frames);

}  // namespace quorvane
