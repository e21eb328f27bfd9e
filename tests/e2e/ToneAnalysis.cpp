/*
 * Turns recorded samples into tones in two steps: the recording is split into runs of sound, then
 * each run's pitch is measured from its own upward zero crossings. Span positions count from the
 * start of the recording, crossing positions from the start of the run.
 */
#include "ToneAnalysis.hpp"

namespace quorvane::e2e {

namespace {

constexpr double kTickSeconds = 2048.0 / 1193180.0;

// Bridges quiet stretches inside a tone shorter than a millisecond; the
// silences between the program's notes last 15 ms or more.
constexpr int kBridgeDivisor = 1000;

}  // namespace

std::vector<Span> soundingSpans(std::span<const std::int16_t> samples, std::int64_t bridgeFrames) {
    std::vector<Span> spans;
    const auto count = static_cast<std::int64_t>(samples.size());
    for (std::int64_t i = 0; i < count; ++i) {
        if (samples[static_cast<std::size_t>(i)] == 0) continue;
        // `end` is one past the last non-zero sample, so the difference counts the zeros between.
        // At 44100 Hz the bridge is 44 frames: 43 zeros are absorbed, 44 start a new span.
        if (!spans.empty() && i - spans.back().end < bridgeFrames) {
            spans.back().end = i + 1;
        } else {
            spans.push_back({i, i + 1});
        }
    }
    return spans;
}

double risingCrossing(std::span<const std::int16_t> samples, std::size_t index) {
    if (index == 0 || index >= samples.size()) return -1;
    const double before = samples[index - 1];
    const double after = samples[index];
    if (!(before < 0 && after >= 0)) return -1;
    // Linear interpolation: -100 followed by 300 crosses a quarter of the way, at index - 1 +
    // 0.25.
    return static_cast<double>(index - 1) + before / (before - after);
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
    // With a single crossing `last` equals `first`, and the division below would be by zero.
    if (crossings < 2) return 0;
    return (crossings - 1) * static_cast<double>(sampleRate) / (last - first);
}

std::vector<MeasuredTone> findTones(std::span<const std::int16_t> samples, int sampleRate) {
    std::vector<MeasuredTone> tones;
    for (const Span& span : soundingSpans(samples, sampleRate / kBridgeDivisor)) {
        const auto tone = samples.subspan(static_cast<std::size_t>(span.start),
                                          static_cast<std::size_t>(span.frames()));
        tones.push_back({span, zeroCrossingFrequency(tone, sampleRate)});
    }
    return tones;
}

double framesToTicks(std::int64_t frames, int sampleRate) {
    return static_cast<double>(frames) / sampleRate / kTickSeconds;
}

}  // namespace quorvane::e2e
