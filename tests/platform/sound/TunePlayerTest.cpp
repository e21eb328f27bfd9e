#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <future>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "sound/MusicSchedule.hpp"
#include "sound/TunePlayer.hpp"
#include "support/RecordingOutput.hpp"
#include "support/ToneAnalysis.hpp"
#include "system/ManualClock.hpp"

namespace quorvane {
namespace {

constexpr const char* kRightTune = "o3 t230 f a c e g b d";
constexpr const char* kWrongTune = "o2 d8 d8 d8 o1 b-2";

using testing::Stretch;

// The sample at which tick `ticks` of a tune begins.
std::size_t frameAtTick(int ticks) {
    return static_cast<std::size_t>(std::int64_t{ticks} * ToneOutput::kSampleRate *
                                    kMusicTickCounts / kTimerCounts);
}

double ticksIn(std::int64_t micros) {
    return static_cast<double>(micros) / 1e6 / kMusicTickSeconds;
}

std::vector<Stretch> stretchesOf(std::span<const std::int16_t> samples) {
    return testing::stretchesOf(samples, ToneOutput::kSampleRate);
}

// Plays a tune and waits as the Console waits for it, as long as the player
// says, moving the manual clock on; returns the microseconds it held the caller.
std::int64_t playMusic(MusicPlayer& player, ManualClock& clock, const char* tune) {
    const std::int64_t start = clock.monotonicMicros();
    player.startMusic(tune);
    while (const int ms = player.msBeforeGoingOn()) clock.advance(ms);
    return clock.monotonicMicros() - start;
}

// A player on a manual clock that records what it plays; a timeline starts at
// the very moment of the call, so the time a call takes is its return point.
class MusicPlayerTest : public ::testing::Test {
  protected:
    std::int64_t play(const char* tune) { return playMusic(player, clock, tune); }

    // Lets the manual clock run past anything still sounding.
    void letTheTuneEnd() { clock.advance(10'000); }

    std::vector<std::int16_t> samplesOnceThereAre(std::size_t count) {
        EXPECT_TRUE(recording.waitForSamples(count));
        std::lock_guard lock(recording.mutex);
        return recording.samples;
    }

    ManualClock clock;
    Recording recording;
    TunePlayer player{clock, openRecording(recording), 0};
};

struct ReturnCase {
    const char* name;
    const char* before;  // a tune without notes that sets up the state
    const char* tune;
    int totalTicks;
    int returnBeforeEnd;

    friend void PrintTo(const ReturnCase& c, std::ostream* os) { *os << c.name; }
};

class MusicPlayerReturn : public MusicPlayerTest,
                          public ::testing::WithParamInterface<ReturnCase> {};

TEST_P(MusicPlayerReturn, returnsAsTheTuneNearsItsEndAndLetsTheRestSoundOn) {
    const ReturnCase& c = GetParam();
    EXPECT_EQ(play(c.before), 0);
    const std::int64_t elapsed = play(c.tune);
    // The program's clock waits in whole milliseconds: never early, less than a tick late.
    const double returnTick = c.totalTicks - c.returnBeforeEnd;
    EXPECT_GE(ticksIn(elapsed), returnTick);
    EXPECT_LT(ticksIn(elapsed), returnTick + 1);

    const auto samples = samplesOnceThereAre(frameAtTick(c.totalTicks));
    EXPECT_EQ(samples.size(), frameAtTick(c.totalTicks));
    const double endMicros = static_cast<double>(samples.size()) * 1e6 / 48000;
    EXPECT_NEAR(ticksIn(static_cast<std::int64_t>(endMicros)) - ticksIn(elapsed), c.returnBeforeEnd,
                1.0);
}

const ReturnCase kReturnCases[] = {
    {"RightAnswer", "", kRightTune, 1085, 175},
    {"WrongAnswerAt120", "", kWrongTune, 1044, 619},
    {"WrongAnswerAt230", "t230", kWrongTune, 540, 322},
};

INSTANTIATE_TEST_SUITE_P(Tunes, MusicPlayerReturn, ::testing::ValuesIn(kReturnCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MusicPlayerTest, playsTheWrongAnswerTuneAtTheRightAnswerTunesTempoUntilAReset) {
    const int at120 = 1044 - 619;
    const int at230 = 540 - 322;
    EXPECT_NEAR(ticksIn(play(kWrongTune)), at120, 1);
    letTheTuneEnd();
    play(kRightTune);
    letTheTuneEnd();
    EXPECT_NEAR(ticksIn(play(kWrongTune)), at230, 1);
    letTheTuneEnd();
    EXPECT_NEAR(ticksIn(play(kWrongTune)), at230, 1);
    player.resetMusic();
    EXPECT_NEAR(ticksIn(play(kWrongTune)), at120, 1);
}

TEST_F(MusicPlayerTest, recordsEveryToneAtItsPitchAndEveryStretchAtItsLength) {
    play(kRightTune);
    const auto samples = samplesOnceThereAre(frameAtTick(1085));
    const auto stretches = stretchesOf(samples);
    const int pitches[] = {699, 880, 523, 659, 784, 988, 587};
    ASSERT_EQ(stretches.size(), 14u);
    int tick = 0;
    for (std::size_t i = 0; i < stretches.size(); ++i) {
        SCOPED_TRACE("stretch " + std::to_string(i + 1));
        const Stretch& s = stretches[i];
        const int ticks = i % 2 == 0 ? 136 : 19;
        EXPECT_EQ(s.sound, i % 2 == 0);
        // Exactly where the ticks so far fall, so no error builds up...
        EXPECT_EQ(s.first, frameAtTick(tick));
        EXPECT_EQ(s.frames, frameAtTick(tick + ticks) - frameAtTick(tick));
        // ...and within a sample of the stretch's own length.
        EXPECT_NEAR(static_cast<double>(s.frames),
                    ticks * ToneOutput::kSampleRate * kMusicTickSeconds, 1.0);
        if (s.sound) {
            EXPECT_NEAR(s.hertz, pitches[i / 2], 1.0);
        }
        tick += ticks;
    }
}

TEST_F(MusicPlayerTest, queuesATuneCalledWhileAnotherSoundsRightBehindIt) {
    play(kRightTune);
    // Its notes are 175 ticks away; it returns near the end of its own last note but one.
    EXPECT_NEAR(ticksIn(play(kWrongTune)), 175 + 540 - 322, 1);
    const auto samples = samplesOnceThereAre(frameAtTick(1085 + 540));
    const auto stretches = stretchesOf(samples);
    ASSERT_EQ(stretches.size(), 14u + 8u);
    EXPECT_EQ(stretches[14].first, frameAtTick(1085));
    EXPECT_NEAR(stretches[14].hertz, 294, 1.0);
    EXPECT_EQ(stretches[14].frames, frameAtTick(1085 + 67) - frameAtTick(1085));
}

TEST_F(MusicPlayerTest, resetSilencesTheTuneAtOnceAndDropsTheRestOfIt) {
    {
        std::lock_guard lock(recording.mutex);
        recording.holdAfter = 1440;
    }
    play(kRightTune);
    ASSERT_TRUE(recording.waitFor([&] { return recording.held; }));
    player.resetMusic();
    recording.release();
    ASSERT_TRUE(recording.waitFor([&] { return !recording.silencedAt.empty(); }));
    std::size_t held = 0;  // what the player had handed over when it fell silent
    {
        std::lock_guard lock(recording.mutex);
        held = recording.silencedAt.front();
    }
    // No more than the write under way when the reset came: a few milliseconds.
    EXPECT_GE(held, 1440u);
    EXPECT_LE(held, 1440u + 48000 / 50);

    play("o2 a");  // a marker, 440 Hz, after whatever the reset left
    const std::size_t marker = frameAtTick(262 + 37);
    const auto samples = samplesOnceThereAre(held + marker);
    EXPECT_EQ(samples.size(), held + marker);
    const std::span<const std::int16_t> all(samples);
    const auto cut = stretchesOf(all.first(held));
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_NEAR(cut[0].hertz, 699, 1.0);
    const auto after = stretchesOf(all.subspan(held));
    ASSERT_EQ(after.size(), 2u);
    EXPECT_NEAR(after[0].hertz, 440, 1.0);
}

TEST_F(MusicPlayerTest, opensTheOutputWhenTheFirstTunePlaysAndKeepsIt) {
    EXPECT_EQ(play("t230 o2"), 0);
    {
        std::lock_guard lock(recording.mutex);
        EXPECT_EQ(recording.opened, 0);
    }
    play(kWrongTune);
    samplesOnceThereAre(frameAtTick(540));
    letTheTuneEnd();
    play(kWrongTune);
    samplesOnceThereAre(2 * frameAtTick(540));
    std::lock_guard lock(recording.mutex);
    EXPECT_EQ(recording.opened, 1);
}

TEST(MusicPlayerWithoutDevice, keepsTheSameTimingInSilence) {
    ManualClock clock;
    TunePlayer player(
        clock, [] { return std::unique_ptr<ToneOutput>(); }, 0);
    for (const char* tune : {kRightTune, kWrongTune}) {
        SCOPED_TRACE(tune);
        const double elapsed = ticksIn(playMusic(player, clock, tune));
        EXPECT_NEAR(elapsed, tune == kRightTune ? 910 : 218, 1);
        clock.advance(10'000);
    }
}

// A device whose writes return only when released: a sound server stopped in
// the middle of a tune. Unlike Recording's hold it is shared with the output,
// not borrowed: the player thread left behind outlives the player, and would
// outlive a test that fails.
struct StalledDevice {
    std::mutex mutex;
    std::condition_variable changed;
    bool writing = false;
    bool released = false;
    bool closed = false;

    template <typename Done>
    bool waitFor(Done done) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), [&] { return done(); });
    }
    void set(bool StalledDevice::*flag) {
        {
            std::lock_guard lock(mutex);
            this->*flag = true;
        }
        changed.notify_all();
    }
};

class StalledOutput : public ToneOutput {
  public:
    explicit StalledOutput(std::shared_ptr<StalledDevice> device) : device_(std::move(device)) {}
    ~StalledOutput() override { device_->set(&StalledDevice::closed); }

    std::int64_t leadMicros() const override { return kUnpaced; }
    Written write(std::span<const std::int16_t>) override {
        device_->set(&StalledDevice::writing);
        device_->waitFor([&] { return device_->released; });
        return {};
    }
    void silence() override {}

  private:
    std::shared_ptr<StalledDevice> device_;
};

TEST(MusicPlayerEnd, LeavesAWriteThatNeverReturnsBehindAndEndsWithinTheGrace) {
    ManualClock clock;
    const auto device = std::make_shared<StalledDevice>();
    auto player = std::make_unique<TunePlayer>(
        clock, [device] { return std::make_unique<StalledOutput>(device); }, 0,
        std::chrono::milliseconds(10));
    playMusic(*player, clock, kRightTune);
    ASSERT_TRUE(device->waitFor([&] { return device->writing; }));
    player->resetMusic();  // the menu's reset does not wait on the device either

    // Destroyed on a thread of its own, so that a player that waits for the
    // write fails the test instead of hanging it.
    auto ended = std::async(std::launch::async, [&] { player.reset(); });
    const bool endedInTime = ended.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    bool closedWhileStalled = false;
    {
        std::lock_guard lock(device->mutex);
        closedWhileStalled = device->closed;
    }
    // When the write returns at last, the thread left behind closes the device
    // on its own, touching nothing of the player that is gone.
    device->set(&StalledDevice::released);
    EXPECT_TRUE(endedInTime) << "the end waited for the stalled device";
    EXPECT_FALSE(closedWhileStalled) << "the write under way was not abandoned";
    EXPECT_TRUE(device->waitFor([&] { return device->closed; }));
}

// The grace is for a device that does not return: an end whose player thread
// lets go of the device at once (the tune over, or none ever played) does
// not wait it out. The grace here is an hour and the end runs on a thread of
// its own, holding all it touches, so that an end that waits for the grace
// fails the test instead of holding it up.
TEST(MusicPlayerEnd, TheEndDoesNotWaitForTheTunePlayersGrace) {
    struct Ending {
        ManualClock clock;
        Recording recording;
        std::unique_ptr<TunePlayer> player;
        std::promise<void> ended;
    };
    for (const bool tuneFirst : {true, false}) {
        SCOPED_TRACE(tuneFirst ? "after a tune" : "with no tune played");
        const auto ending = std::make_shared<Ending>();
        ending->player = std::make_unique<TunePlayer>(
            ending->clock, openRecording(ending->recording), 0, std::chrono::hours(1));
        if (tuneFirst) {
            playMusic(*ending->player, ending->clock, kWrongTune);
            ASSERT_TRUE(ending->recording.waitForSamples(frameAtTick(1044)));
            ending->clock.advance(10'000);
        }
        std::future<void> ended = ending->ended.get_future();
        std::thread([ending] {
            ending->player.reset();
            ending->ended.set_value();
        }).detach();
        EXPECT_TRUE(ended.wait_for(std::chrono::seconds(10)) == std::future_status::ready)
            << "the end waited for the grace";
    }
}

TEST(MusicPlayerStartLead, startsTheTimelineTheLeadAfterTheCall) {
    ManualClock clock;
    Recording recording;
    TunePlayer player(clock, openRecording(recording), 20000);
    EXPECT_NEAR(ticksIn(playMusic(player, clock, kRightTune) - 20000), 910, 1);
}

}  // namespace
}  // namespace quorvane
