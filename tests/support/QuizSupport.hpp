// The in-memory rig of the tests and the fuzz targets: a whole test on an
// in-memory console with a recording tune player and a clock that keeps the
// screen of every pause, and question files written into a scratch directory;
// its screens are compared as text and colour grids (ScreenText).
#pragma once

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

// Keeps every tune played and every reset, in order, in a shared log.
class RecordingMusic : public MusicPlayer {
  public:
    explicit RecordingMusic(std::vector<std::string>& log) : log_(log) {}
    void playMusic(std::string_view tune) override { log_.push_back("tune " + std::string(tune)); }
    void resetMusic() override { log_.push_back("reset"); }

  private:
    std::vector<std::string>& log_;
};

// One pause of the program: the screen while it lasted and its length.
struct Pause {
    Screen screen;
    std::int64_t ms = 0;
};

// The manual clock of the rig, which also sees the program's pauses: each
// pause (a first reading followed by waits) is logged with the console's screen
// at its start. The display's own waits for keys are not pauses: they advance
// the clock without a wait.
class PauseRecorder : public ManualClock {
  public:
    explicit PauseRecorder(std::vector<std::string>& log) : log_(log) {}
    void watch(const Console& console) { console_ = &console; }

    double now() override {
        if (!lastWasWait_) startPending_ = true;
        lastWasWait_ = false;
        return ManualClock::now();
    }
    void wait(int ms) override;

    const std::vector<Pause>& pauses() const { return pauses_; }

  private:
    const Console* console_ = nullptr;
    std::vector<std::string>& log_;
    std::vector<Pause> pauses_;
    bool lastWasWait_ = false;
    bool startPending_ = false;
};

// An in-memory console, a recording player, the pause-recording manual clock
// and a fresh generator, wired into one RunContext.
struct InMemoryRun {
    InMemoryRun() { clock.watch(console); }
    InMemoryRun(const InMemoryRun&) = delete;
    InMemoryRun& operator=(const InMemoryRun&) = delete;

    std::vector<std::string> log;
    PauseRecorder clock{log};
    MemoryDisplay display{clock};
    Console console{display};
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
