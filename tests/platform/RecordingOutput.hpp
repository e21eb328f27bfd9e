#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "sound/ToneOutput.hpp"
#include "sound/TunePlayer.hpp"
#include "system/Clock.hpp"

namespace quorvane {

// What a RecordingOutput was given, shared with the test that reads it.
struct Recording {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::int16_t> samples;
    int opened = 0;
    std::vector<std::size_t> silencedAt;  // how many samples there were at each silence()
    // Writes stop once this many samples are in, until `released`.
    std::size_t holdAfter = std::numeric_limits<std::size_t>::max();
    bool held = false;
    bool released = false;

    // Waits for the player thread to get somewhere; a generous bound keeps a
    // broken player from hanging the test run.
    template <typename Done>
    bool waitFor(Done done) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), [&] { return done(); });
    }

    bool waitForSamples(std::size_t count) {
        return waitFor([&] { return samples.size() >= count; });
    }

    void release() {
        {
            std::lock_guard lock(mutex);
            released = true;
        }
        changed.notify_all();
    }
};

// Takes every sample at once, as fast as it is offered, and keeps it.
class RecordingOutput : public ToneOutput {
  public:
    explicit RecordingOutput(Recording& recording) : recording_(recording) {}

    std::int64_t leadMicros() const override { return kUnpaced; }

    Written write(std::span<const std::int16_t> samples) override {
        std::unique_lock lock(recording_.mutex);
        if (recording_.samples.size() >= recording_.holdAfter) {
            recording_.held = true;
            recording_.changed.notify_all();
            recording_.changed.wait_for(lock, std::chrono::seconds(10),
                                        [&] { return recording_.released; });
        }
        recording_.samples.insert(recording_.samples.end(), samples.begin(), samples.end());
        recording_.changed.notify_all();
        return {};
    }

    void silence() override {
        std::lock_guard lock(recording_.mutex);
        recording_.silencedAt.push_back(recording_.samples.size());
        recording_.changed.notify_all();
    }

  private:
    Recording& recording_;
};

inline TunePlayer::OutputOpener openRecording(Recording& recording) {
    return [&recording]() -> std::unique_ptr<ToneOutput> {
        {
            std::lock_guard lock(recording.mutex);
            ++recording.opened;
        }
        return std::make_unique<RecordingOutput>(recording);
    };
}

// A clock that moves only when the program waits; the player thread may read
// it at any time.
class FakeClock : public Clock {
  public:
    double now() override { return static_cast<double>(micros_.load() % kDayMicros) / 1e6; }
    int msToNextTick() override { return 1; }
    void wait(int ms) override { micros_ += std::int64_t{ms} * 1000; }
    std::int64_t monotonicMicros() override { return micros_.load(); }

    void advance(std::int64_t micros) { micros_ += micros; }

  private:
    static constexpr std::int64_t kDayMicros = 24LL * 3600 * 1000000;
    std::atomic<std::int64_t> micros_{8LL * 3600 * 1000000};
};

// Ticks of 2048 / 1193180 s, in microseconds and in samples.
inline constexpr double kTickMicros = 2048e6 / 1193180.0;
inline constexpr double kTickFrames = ToneOutput::kSampleRate * 2048.0 / 1193180.0;

// A run of tone (no sample 0) or of silence (every sample 0) in a recording,
// with the tone's frequency found by counting its cycles.
struct Stretch {
    bool sound = false;
    std::size_t first = 0;
    std::size_t frames = 0;
    double hertz = 0;
};

inline double countedHertz(std::span<const std::int16_t> tone) {
    // Rising zero crossings, placed between samples by linear interpolation.
    double firstCrossing = -1;
    double lastCrossing = -1;
    int crossings = 0;
    for (std::size_t i = 1; i < tone.size(); ++i) {
        if (tone[i - 1] < 0 && tone[i] > 0) {
            const double at = static_cast<double>(i - 1) +
                              static_cast<double>(-tone[i - 1]) / (tone[i] - tone[i - 1]);
            if (crossings == 0) firstCrossing = at;
            lastCrossing = at;
            ++crossings;
        }
    }
    if (crossings < 2) return 0;
    return (crossings - 1) * ToneOutput::kSampleRate / (lastCrossing - firstCrossing);
}

inline std::vector<Stretch> stretchesOf(std::span<const std::int16_t> samples) {
    std::vector<Stretch> stretches;
    for (std::size_t i = 0; i < samples.size();) {
        const bool sound = samples[i] != 0;
        std::size_t end = i;
        while (end < samples.size() && (samples[end] != 0) == sound) ++end;
        Stretch stretch{sound, i, end - i, 0};
        if (sound) stretch.hertz = countedHertz(samples.subspan(i, end - i));
        stretches.push_back(stretch);
        i = end;
    }
    return stretches;
}

}  // namespace quorvane
