#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "sound/MusicPlayer.hpp"
#include "sound/MusicSchedule.hpp"
#include "sound/ToneOutput.hpp"
#include "system/Clock.hpp"

namespace quorvane {

// Plays tunes on a thread of its own through a ToneOutput, on a timeline kept
// on the clock's monotonic time: a tune queued while another still sounds
// follows it without a gap, one queued later starts a new timeline a moment
// after the call. The program's thread alone calls the operations.
class TunePlayer : public MusicPlayer {
  public:
    using OutputOpener = std::function<std::unique_ptr<ToneOutput>()>;

    // Time from the call that starts a timeline to its first sound: the player
    // thread's wake-up and, for the first tune, opening the device.
    static constexpr std::int64_t kStartLeadMicros = 10000;
    // How long the end waits for the player thread to let go of the device; a
    // device write that takes longer is abandoned, so that no sound server
    // can hold the program's end.
    static constexpr std::chrono::milliseconds kEndGrace{500};

    // `openOutput` is called on the player thread when the first tune plays;
    // a null result plays silently with the same timing.
    TunePlayer(Clock& clock, OutputOpener openOutput,
               std::int64_t startLeadMicros = kStartLeadMicros,
               std::chrono::milliseconds endGrace = kEndGrace);
    ~TunePlayer() override;
    TunePlayer(const TunePlayer&) = delete;
    TunePlayer& operator=(const TunePlayer&) = delete;

    void startMusic(std::string_view tune) override;
    int msBeforeGoingOn() override;
    void resetMusic() override;

  private:
    // What the player thread shares with the program's thread. Both hold it,
    // so that a thread left behind in a device that never returns (a sound
    // server that stopped) still owns all it touches when it wakes.
    struct Shared;

    void startTimeline(std::int64_t now);
    void queueSegment(int frequency, int ticks);

    static void playerLoop(const std::shared_ptr<Shared>& shared);

    Clock& clock_;
    const std::int64_t startLead_;
    const std::chrono::milliseconds endGrace_;
    MusicState state_;  // the program's thread only
    // When the caller of the last tune may go on, before the device's lateness;
    // none without a tune. The program's thread only.
    std::optional<std::int64_t> goOnAt_;
    std::shared_ptr<Shared> shared_;
};

// The program's tune player: ALSA's default device, or silence without one.
std::unique_ptr<MusicPlayer> makeTunePlayer(Clock& clock);

}  // namespace quorvane
