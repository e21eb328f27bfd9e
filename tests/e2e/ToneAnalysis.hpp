// Reading tones back from a recording of 16-bit mono samples: where each tone
// starts and ends, and its pitch. Made for the program's own tones: sines
// that never touch zero while they sound, with true silence between them.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace quorvane::e2e {

// Half-open range of sample indexes [start, end).
struct Span {
    std::int64_t start = 0;
    std::int64_t end = 0;
    std::int64_t frames() const { return end - start; }
};

// One tone found in a recording.
struct MeasuredTone {
    Span span;
    double frequency = 0;  // Hz
};

// Runs of samples that are not zero. Quiet stretches shorter than
// `bridgeFrames` inside a run (a sine scaled down on its way through a mixer
// may round a sample near a zero crossing to 0) do not split it.
std::vector<Span> soundingSpans(std::span<const std::int16_t> samples, std::int64_t bridgeFrames);

// Where the signal rises through zero after sample `index` - 1, as a
// fractional sample index between the two, or a negative value when it does not.
double risingCrossing(std::span<const std::int16_t> samples, std::size_t index);

// The frequency of a sine from its rising zero crossings: whole periods
// between the first and the last, over the time between them. 0 when the
// samples hold fewer than two crossings.
double zeroCrossingFrequency(std::span<const std::int16_t> samples, int sampleRate);

// Every tone of the recording with its pitch.
std::vector<MeasuredTone> findTones(std::span<const std::int16_t> samples, int sampleRate);

// A length in samples as ticks of the PC timer (2048 / 1193180 s).
double framesToTicks(std::int64_t frames, int sampleRate);

}  // namespace quorvane::e2e
