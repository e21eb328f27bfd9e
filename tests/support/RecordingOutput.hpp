// A ToneOutput that records what the tune player hands it, for the tests of
// the player and of the outputs (header only: those tests link the sound room).
#pragma once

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

}  // namespace quorvane
