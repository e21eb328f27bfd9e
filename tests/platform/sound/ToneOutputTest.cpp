#include <alsa/asoundlib.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "sound/AlsaOutput.hpp"
#include "sound/ToneOutput.hpp"
#include "sound/ToneSample.hpp"
#include "support/ToneAnalysis.hpp"

namespace quorvane {
namespace {

std::vector<std::int16_t> tone(int frequency, std::int64_t frames) {
    std::vector<std::int16_t> samples;
    for (std::int64_t i = 0; i < frames; ++i) samples.push_back(toneSample(frequency, i, frames));
    return samples;
}

TEST(MusicToneSample, isASineOfTheGivenPitchAtAModerateLevelThatNeverTouchesZero) {
    struct Case {
        int frequency;
        std::int64_t frames;
        double within;  // Hz: a tone of a few cycles is measured coarsely
    };
    // The tunes' lowest and highest pitches at their longest and shortest, the
    // top of the top octave, and the shortest tone there can be (one tick).
    for (const Case c : {Case{233, 43255, 1}, Case{988, 5519, 1}, Case{294, 5519, 1},
                         Case{7902, 4800, 1}, Case{7902, 82, 0.01 * 7902}}) {
        SCOPED_TRACE(std::to_string(c.frequency) + " Hz, " + std::to_string(c.frames) + " samples");
        const auto samples = tone(c.frequency, c.frames);
        const auto stretches = testing::stretchesOf(samples, ToneOutput::kSampleRate);
        ASSERT_EQ(stretches.size(), 1u);
        EXPECT_TRUE(stretches[0].sound);
        EXPECT_NEAR(stretches[0].hertz, c.frequency, c.within);
        int peak = 0;
        for (std::int16_t s : samples) peak = std::max(peak, std::abs(int{s}));
        EXPECT_GT(peak, 6000);
        EXPECT_LE(peak, 8000);
    }
}

TEST(MusicToneSample, fadesInAndOutSoThatATonesEdgesDoNotClick) {
    const auto samples = tone(440, 4800);
    EXPECT_LE(std::abs(samples.front()), 50);
    EXPECT_LE(std::abs(samples.back()), 50);
    // Full level is reached 2 ms in.
    int peak = 0;
    for (std::size_t i = 96; i < 96 + 110; ++i) peak = std::max(peak, std::abs(int{samples[i]}));
    EXPECT_GT(peak, 7900);
}

// Makes ALSA read its configuration afresh at the next open. The library is
// not linked but loaded by the first open, so before that there is nothing to
// forget.
void forgetAlsaConfiguration() {
    void* library = dlopen("libasound.so.2", RTLD_NOW | RTLD_NOLOAD);
    if (library == nullptr) return;
    const auto forget = reinterpret_cast<decltype(&snd_config_update_free_global)>(
        dlsym(library, "snd_config_update_free_global"));
    ASSERT_NE(forget, nullptr);
    forget();
    dlclose(library);  // only the reference taken here
}

// ALSA's default device pointed elsewhere through an .asoundrc in a home of
// its own, as a user of the program would do it.
class MusicAlsaDevice : public ::testing::Test {
  protected:
    void SetUp() override {
        home_ =
            std::filesystem::temp_directory_path() / ("quorvane-alsa-" + std::to_string(getpid()));
        std::filesystem::create_directories(home_);
        oldHome_ = std::getenv("HOME") ? std::getenv("HOME") : "";
        setenv("HOME", home_.c_str(), 1);
        // The sound server's client library, which ALSA's configuration may
        // load to look for a server, makes its runtime folder here, not in /tmp.
        const std::filesystem::path runtime = home_ / "runtime";
        std::filesystem::create_directories(runtime);
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
        const char* oldRuntime = std::getenv("XDG_RUNTIME_DIR");
        oldRuntime_ = oldRuntime ? std::optional<std::string>(oldRuntime) : std::nullopt;
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
    void TearDown() override {
        setenv("HOME", oldHome_.c_str(), 1);
        if (oldRuntime_) {
            setenv("XDG_RUNTIME_DIR", oldRuntime_->c_str(), 1);
        } else {
            unsetenv("XDG_RUNTIME_DIR");
        }
        forgetAlsaConfiguration();
        std::filesystem::remove_all(home_);
    }

    void useDefaultDevice(const std::string& definition) {
        std::ofstream(home_ / ".asoundrc") << "pcm.!default {\n" << definition << "\n}\n";
        forgetAlsaConfiguration();  // read the new configuration
    }

    // Runs `action` with standard error sent to a file, and gives what was written.
    template <typename Action>
    std::string standardErrorOf(Action action) {
        const auto path = home_ / "stderr";
        std::fflush(stderr);
        const int saved = dup(2);
        FILE* capture = std::fopen(path.c_str(), "w");
        dup2(fileno(capture), 2);
        action();
        std::fflush(stderr);
        dup2(saved, 2);
        close(saved);
        std::fclose(capture);
        std::ifstream in(path);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::filesystem::path home_;
    std::string oldHome_;
    std::optional<std::string> oldRuntime_;
};

TEST_F(MusicAlsaDevice, takesTheSamplesAsSixteenBitMonoIntoAFile) {
    const auto file = home_ / "tones.raw";
    useDefaultDevice("type file\nslave.pcm \"null\"\nfile \"" + file.string() +
                     "\"\nformat \"raw\"");
    const auto samples = tone(880, 4800);
    {
        auto output = openAlsaOutput();
        ASSERT_NE(output, nullptr);
        EXPECT_LT(output->leadMicros(), 50000);
        for (std::size_t at = 0; at < samples.size(); at += 480) {
            const auto written = output->write(std::span(samples).subspan(at, 480));
            EXPECT_TRUE(written.ok);
        }
    }
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_EQ(bytes.size(), samples.size() * 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const auto low = static_cast<unsigned char>(bytes[2 * i]);
        const auto high = static_cast<unsigned char>(bytes[2 * i + 1]);
        ASSERT_EQ(static_cast<std::int16_t>(low | (high << 8)), samples[i]) << "sample " << i;
    }
}

TEST_F(MusicAlsaDevice, thatCannotBeOpenedGivesASilentOutputAndPrintsNothing) {
    useDefaultDevice("type hw\ncard 97");
    std::unique_ptr<ToneOutput> alsa;
    std::unique_ptr<ToneOutput> output;
    const std::string printed = standardErrorOf([&] {
        alsa = openAlsaOutput();
        output = openToneOutput();
    });
    EXPECT_EQ(printed, "");
    EXPECT_EQ(alsa, nullptr);
    ASSERT_NE(output, nullptr);
    const std::vector<std::int16_t> samples(480, 100);
    EXPECT_TRUE(output->write(samples).ok);
    output->silence();
}

}  // namespace
}  // namespace quorvane
