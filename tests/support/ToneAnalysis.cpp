/*
 * Splits a recording into tone and silence by looking for zero samples, then measures each tone by
 * its rising zero crossings. soundingRuns finds the tones, stretchesOf fills the gaps between them
 * with silences and adds the pitch, and tonesOf keeps the tones alone.
 */
#include "support/ToneAnalysis.hpp"

namespace quorvane::testing {

namespace {

// Where the signal rises through zero after sample `index` - 1, as a
// fractional sample index between the two, or a negative value when it does not.
double risingCrossing(std::span<const std::int16_t> samples, std::size_t index) {
    const double before = samples[index - 1];
    const double after = samples[index];
    // A sample of exactly 0 counts on arrival, not again on leaving. With -100 at index 4 and 300
    // at index 5, the crossing is at 4 + 100/400 = 4.25.
    if (!(before < 0 && after >= 0)) return -1;
    return static_cast<double>(index - 1) + before / (before - after);
}

// The runs of samples that are not zero, the quiet stretches shorter than
// `bridgeFrames` between them bridged.
std::vector<Stretch> soundingRuns(std::span<const std::int16_t> samples, std::size_t bridgeFrames) {
    std::vector<Stretch> runs;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (samples[i] == 0) continue;
        const std::size_t quiet = runs.empty() ? 0 : i - runs.back().end();
        // Adjacent samples have a quiet of 0 and must join even when bridgeFrames is 0, where the
        // second test alone would split every sample off.
        if (!runs.empty() && (quiet == 0 || quiet < bridgeFrames)) {
            runs.back().frames = i + 1 - runs.back().first;
        } else {
            runs.push_back({true, i, 1, 0});
        }
    }
    return runs;
}

}  // namespace

std::vector<Stretch> stretchesOf(std::span<const std::int16_t> samples, int sampleRate,
                                 std::size_t bridgeFrames) {
    std::vector<Stretch> stretches;
    std::size_t at = 0;
    for (Stretch tone : soundingRuns(samples, bridgeFrames)) {
        if (tone.first > at) stretches.push_back({false, at, tone.first - at, 0});
        tone.hertz = zeroCrossingFrequency(samples.subspan(tone.first, tone.frames), sampleRate);
        stretches.push_back(tone);
        at = tone.end();
    }
    if (samples.size() > at) stretches.push_back({false, at, samples.size() - at, 0});
    return stretches;
}

std::vector<Stretch> tonesOf(std::span<const std::int16_t> samples, int sampleRate) {
    std::vector<Stretch> tones;
    // Whole frames: at 44100 Hz the bridge is 44, so 43 zeros are bridged and 44 split the tone.
    for (const Stretch& stretch :
         stretchesOf(samples, sampleRate, static_cast<std::size_t>(sampleRate / 1000))) {
        if (stretch.sound) tones.push_back(stretch);
    }
    return tones;
}

double zeroCrossingFrequency(std::span<const std::int16_t> samples, int sampleRate) {
    double first = -1;
    double last = -1;
    int crossings = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        const double at = risingCrossing(samples, i);
        if (at < 0) continue;
        if (first < 0) first = at;
        last = at;
        ++crossings;
    }
    if (crossings < 2) return 0;
    // Crossings at 10, 110 and 210 bound two periods: at 44100 Hz, 2 * 44100 / 200 = 441 Hz.
    return (crossings - 1) * static_cast<double>(sampleRate) / (last - first);
}

}  // namespace quorvane::testing
