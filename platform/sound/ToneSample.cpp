#include "sound/ToneSample.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "sound/ToneOutput.hpp"

namespace quorvane {

namespace {

constexpr double kAmplitude = 8000.0;  // about a quarter of full scale
constexpr std::int64_t kFadeFrames = ToneOutput::kSampleRate / 500;

double sinPi(double x) {
    return std::sin(std::numbers::pi * x);
}

}  // namespace

std::int16_t toneSample(int frequency, std::int64_t index, std::int64_t frames) {
    // Taken at the middle of the sample, with the phase reduced exactly in
    // integers, so that no rounding builds up over a long tone.
    const std::int64_t phase = (frequency * (2 * index + 1)) % (2 * ToneOutput::kSampleRate);
    const double wave = sinPi(static_cast<double>(phase) / ToneOutput::kSampleRate);
    const double fade =
        static_cast<double>(std::max<std::int64_t>(1, std::min(kFadeFrames, frames / 4)));
    const double edge = static_cast<double>(std::min(index, frames - 1 - index)) + 0.5;
    const double gain = edge >= fade ? 1.0 : 0.5 - 0.5 * sinPi(edge / fade + 0.5);
    const double level = kAmplitude * gain * wave;
    const auto value = static_cast<std::int16_t>(level < 0 ? level - 0.5 : level + 0.5);
    if (value != 0) return value;
    return wave < 0 ? std::int16_t{-1} : std::int16_t{1};
}

}  // namespace quorvane
