// Reading tones back from a recording of 16-bit mono samples: where each tone
// and each silence starts and ends, and the tone's pitch. Made for the
// program's own tones: sines that never touch zero while they sound, with true
// silence between them. The tune player's unit tests read what it handed its
// output so, and the end-to-end test what a sound server played.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace quorvane::testing {

// A run of tone (no sample 0) or of silence (every sample 0) in a recording,
// with the tone's frequency found by counting its cycles.
struct Stretch {
    bool sound = false;
    std::size_t first = 0;
    std::size_t frames = 0;
    double hertz = 0;

    std::size_t end() const { return first + frames; }
};

// The recording as its runs of tone and of silence, in order. A quiet stretch
// shorter than `bridgeFrames` inside a tone (a sine scaled down on its way
// through a mixer may round a sample near a zero crossing to 0) does not split
// it.
std::vector<Stretch> stretchesOf(std::span<const std::int16_t> samples, int sampleRate,
                                 std::size_t bridgeFrames = 0);

// Every tone of a recording that went through a mixer: its runs of tone, each
// bridging quiet stretches shorter than a millisecond (the silences between the
// program's notes last 15 ms or more).
std::vector<Stretch> tonesOf(std::span<const std::int16_t> samples, int sampleRate);

// The frequency of a sine from its rising zero crossings: whole periods
// between the first and the last, over the time between them. 0 when the
// samples hold fewer than two crossings.
double zeroCrossingFrequency(std::span<const std::int16_t> samples, int sampleRate);

}  // namespace quorvane::testing
