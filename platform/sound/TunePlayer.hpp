#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "sound/MusicPlayer.hpp"
#include "sound/MusicSchedule.hpp"
#include "sound/ToneOutput.hpp"
#include "system/Clock.hpp"

namespace quorvane {

// Plays tunes on a thread of its own through a ToneOutput, on a timeline kept
// on the clock's monotonic time: a tune queued while another still sounds
// follows it without a gap, one queued later starts a new timeline a moment
// after the call. The program's thread alone calls the operations, and only
// it waits on the clock.
class TunePlayer : public MusicPlayer {
  public:
    using OutputOpener = std::function<std::unique_ptr<ToneOutput>()>;

    // Time from the call that starts a timeline to its first sound: the player
    // thread's wake-up and, for the first tune, opening the device.
    static constexpr std::int64_t kStartLeadMicros = 10000;

    // `openOutput` is called on the player thread when the first tune plays;
    // a null result plays silently with the same timing.
    TunePlayer(Clock& clock, OutputOpener openOutput,
               std::int64_t startLeadMicros = kStartLeadMicros);
    ~TunePlayer() override;
    TunePlayer(const TunePlayer&) = delete;
    TunePlayer& operator=(const TunePlayer&) = delete;

    void playMusic(std::string_view tune) override;
    void resetMusic() override;

  private:
    // A tone (or a silence, at frequency 0) on a timeline, in samples from its
    // start; the timeline's sample 0 is heard at `timelineStart`.
    struct Segment {
        std::uint64_t timeline = 0;
        std::int64_t timelineStart = 0;
        int frequency = 0;
        std::int64_t firstFrame = 0;
        std::int64_t endFrame = 0;
    };

    void startTimeline(std::int64_t now);
    void queueSegment(int frequency, int ticks);
    std::int64_t lateMicros() const;
    void waitUntil(std::int64_t deadline);

    void playerLoop();
    void playSegment(std::unique_lock<std::mutex>& lock, const Segment& segment,
                     std::uint64_t generation);
    bool sleepUntil(std::unique_lock<std::mutex>& lock, std::int64_t micros,
                    std::uint64_t generation);
    bool interrupted(std::uint64_t generation) const { return quit_ || generation_ != generation; }

    Clock& clock_;
    const OutputOpener openOutput_;
    const std::int64_t startLead_;
    MusicState state_;  // the program's thread only

    std::mutex mutex_;  // guards everything below but output_
    std::condition_variable wake_;
    std::deque<Segment> queue_;
    std::uint64_t generation_ = 0;  // counts resets
    bool quit_ = false;
    // The current timeline: the notes queued on it and their ticks so far,
    // and how late the device turned out to play it, once known.
    std::uint64_t timeline_ = 0;
    std::int64_t timelineStart_ = 0;
    std::vector<MusicNote> timelineNotes_;
    std::int64_t timelineTicks_ = 0;  // a long tune's ticks do not fit an int
    std::optional<std::int64_t> timelineLate_;

    std::unique_ptr<ToneOutput> output_;  // the player thread only
    std::thread thread_;
};

// The program's tune player: ALSA's default device, or silence without one.
std::unique_ptr<MusicPlayer> makeTunePlayer(Clock& clock);

}  // namespace quorvane
