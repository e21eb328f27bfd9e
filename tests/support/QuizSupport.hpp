// The in-memory rig of the tests and the fuzz targets: a whole test on an
// in-memory console with a recording tune player and a clock that keeps the
// screen of every pause; question files written into a scratch directory; and
// screens compared as text and colour grids.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "QuestionFiles.hpp"
#include "TempDir.hpp"
#include "console/Console.hpp"
#include "console/MemoryDisplay.hpp"
#include "console/Screen.hpp"
#include "quiz/RunContext.hpp"
#include "quiz/TestRun.hpp"
#include "sound/MusicPlayer.hpp"
#include "system/Clock.hpp"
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

// A ManualClock seen through the program's pauses: each pause (a first reading
// followed by waits) is logged with the console's screen at its start.
class PauseRecorder : public Clock {
  public:
    PauseRecorder(ManualClock& clock, const Console& console, std::vector<std::string>& log)
        : clock_(clock), console_(console), log_(log) {}

    double now() override {
        if (!lastWasWait_) startPending_ = true;
        lastWasWait_ = false;
        return clock_.now();
    }
    int msToNextTick() override { return clock_.msToNextTick(); }
    void wait(int ms) override;
    std::int64_t monotonicMicros() override { return clock_.monotonicMicros(); }

    const std::vector<Pause>& pauses() const { return pauses_; }

  private:
    ManualClock& clock_;
    const Console& console_;
    std::vector<std::string>& log_;
    std::vector<Pause> pauses_;
    bool lastWasWait_ = false;
    bool startPending_ = false;
};

// An in-memory console, a recording player, a pause-recording manual clock and
// a fresh generator, wired into one RunContext.
struct InMemoryRun {
    std::vector<std::string> log;
    ManualClock manualClock;
    MemoryDisplay display{manualClock};
    Console console{display};
    RecordingMusic music{log};
    PauseRecorder clock{manualClock, console, log};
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

// Row text without its trailing blanks.
std::string trimmedRow(const Screen& screen, int row);

// Compares a screen with 25 expected rows (one per line of `rows`, trailing
// blanks not significant), naming every row that differs.
void expectScreen(const Screen& screen, std::string_view rows);

// Colour letters of the 25 rows: "." (or a blank) for a blank cell, 0-9 A-F for the colours
// 0 to 15, g-v for 16 to 31 (blinking 0 to 15), so 14 is E and 20 is k.
void expectColors(const Screen& screen, std::string_view rows);

// Whether `text` appears anywhere on the screen.
bool screenShows(const Screen& screen, std::string_view text);

}  // namespace quorvane::testing
