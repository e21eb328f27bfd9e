// The in-memory rig of the tests and the fuzz targets: a whole test on an
// in-memory console with a recording tune player and a manual clock, and
// question files written into a scratch directory;
// its screens are compared as text and colour grids (ScreenText).
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/Console.hpp"
#include "console/MemoryDisplay.hpp"
#include "console/Screen.hpp"
#include "quiz/RunContext.hpp"
#include "quiz/TestRun.hpp"
#include "sound/MusicPlayer.hpp"
#include "support/QuestionFiles.hpp"
#include "support/ScreenText.hpp"
#include "support/TempDir.hpp"
#include "system/ManualClock.hpp"
#include "system/Random.hpp"

namespace quorvane::testing {

// Keeps every tune played and every reset, in order, in a shared log; lets
// the program go on at once after a tune, or after holdAfterEachTune's time.
class RecordingMusic : public MusicPlayer {
  public:
    explicit RecordingMusic(std::vector<std::string>& log) : log_(log) {}
    // Holds the caller of each tune `ms` on `clock` before it may go on, as the
    // tune player does while the tune's first notes sound.
    void holdAfterEachTune(const ManualClock& clock, int ms) {
        clock_ = &clock;
        holdMs_ = ms;
    }
    void startMusic(std::string_view tune) override {
        log_.push_back("tune " + std::string(tune));
        if (clock_) goOnAtMs_ = clock_->elapsedMs() + holdMs_;
    }
    int msBeforeGoingOn() override {
        if (!clock_) return 0;
        return static_cast<int>(std::max<std::int64_t>(0, goOnAtMs_ - clock_->elapsedMs()));
    }
    void resetMusic() override { log_.push_back("reset"); }

  private:
    std::vector<std::string>& log_;
    const ManualClock* clock_ = nullptr;
    int holdMs_ = 0;
    std::int64_t goOnAtMs_ = 0;
};

// An in-memory console on a manual clock, a recording player and a fresh
// generator, wired into one RunContext. The display keeps the screen of every
// pause (display.pauses()), and each pause is logged as "pause" among the tunes.
struct InMemoryRun {
    InMemoryRun() {
        display.onPause([this] { log.push_back("pause"); });
    }
    InMemoryRun(const InMemoryRun&) = delete;
    InMemoryRun& operator=(const InMemoryRun&) = delete;

    std::vector<std::string> log;
    ManualClock clock;
    MemoryDisplay display{clock};
    Console console{display, clock};
    RecordingMusic music{log};
    Random random;
    RunContext context{console, music, clock, random};
};

// The current directory moved to a fresh scratch directory for the test's
// lifetime, where question files are written.
class ScratchDirectory : public TempDir {
  public:
    ScratchDirectory();
    ~ScratchDirectory();

  private:
    std::filesystem::path previous_;
};

// A TestRun holding these lines as if read from a file.
std::unique_ptr<TestRun> runWithLines(std::initializer_list<std::string_view> lines);
std::unique_ptr<TestRun> runWithLines(const std::vector<std::string>& lines);

}  // namespace quorvane::testing
