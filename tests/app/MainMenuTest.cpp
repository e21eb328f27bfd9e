/*
 * Runs the whole program on a display held in memory and checks the menu: what it draws, which
 * keys it takes and how quitting ends it. Keys are queued beforehand or typed from an onStarved
 * callback, which also inspects the screen while the program waits. The fixture puts a recording
 * callback where a test would run, so a chosen letter leads straight back to the menu until D
 * throws NormalEnd. The "reset" entries in the shared music log serve as the count of menu visits.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "app/MainMenu.hpp"
#include "console/MemoryDisplay.hpp"
#include "support/QuizSupport.hpp"
#include "system/ProgramEnd.hpp"

namespace quorvane {
namespace {

using testing::colorRow;
using testing::RecordingMusic;
using testing::rows;
using testing::screenText;

class MainMenuTest : public ::testing::Test {
  protected:
    // Runs the program until it ends, recording the tests it starts.
    int runToEnd() {
        // The status comes from the NormalEnd that quitting throws, so each test has to lead the
        // menu to D. Other exceptions pass through and fail the test.
        try {
            runProgram(context, [this](RunContext&, std::string_view file) {
                started.emplace_back(file);
                // Taken as the test starts, so it counts the menu visits up to and including the
                // one that chose it.
                menuVisits.push_back(resets());
            });
        } catch (const NormalEnd& end) {
            return end.status();
        }
    }

    // How often the music was reset so far.
    int resets() const { return static_cast<int>(std::count(log.begin(), log.end(), "reset")); }

    // Members are initialised in the order they are declared, and later ones are built from
    // earlier ones: the clock before the display, the log before the music, the context last.
    ManualClock clock;
    MemoryDisplay display{clock};
    Console console{display, clock};
    std::vector<std::string> log;
    RecordingMusic music{log};
    Random random;
    RunContext context{console, music, clock, random};
    std::vector<std::string> started;
    std::vector<int> menuVisits;
};

// The colour letters of a text written in one colour: blanks show as '.'.
std::string paint(const std::string& text, char color) {
    // For example, "A) x" painted 'E' gives "EE.E".
    std::string letters;
    for (const char c : text) letters += c == ' ' ? '.' : color;
    return letters;
}

const std::string kMenuScreen = rows({
    {5, std::string(21, ' ') + "THE QUORVANE PROGRAM BY VELDRANE"},
    {10, std::string(15, ' ') + "TYPE THE LETTER OF THE TEST THAT YOU WANT"},
    {13, std::string(15, ' ') + "A) The Legacy of Quorvane Part I"},
    {14, std::string(15, ' ') + "B) The Legacy of Quorvane Part II"},
    {15, std::string(15, ' ') + "C) Advanced Level Quorvane Test"},
    {16, std::string(15, ' ') + "D) QUIT THE PROGRAM"},
});

TEST_F(MainMenuTest, DrawsTheMenuInItsColoursAndWaitsWithTheCursorAt1_57) {
    display.onStarved([&](MemoryDisplay& d) {
        EXPECT_EQ(screenText(d.screen()), kMenuScreen);
        EXPECT_EQ(colorRow(d.screen(), 5),
                  std::string(21, '.') + paint("THE QUORVANE PROGRAM BY VELDRANE", '4'));
        EXPECT_EQ(colorRow(d.screen(), 10).substr(15), paint("TYPE THE ", 'F') +
                                                           paint("LETTER ", 'C') +
                                                           paint("OF THE TEST THAT YOU WANT", 'F'));
        for (int row = 13; row <= 16; ++row) {
            // Column 18 skips 15 blanks and the "A) " prefix. The trailing blanks are cut off, so
            // row 16 expects 15 dots, "C", then "E.EEEE.EEE.EEEEEEE".
            const std::string text = d.screen().rowText(row).substr(18, 35);
            EXPECT_EQ(colorRow(d.screen(), row),
                      std::string(15, '.') + "C" +
                          paint(") " + text.substr(0, text.find_last_not_of(' ') + 1), 'E'));
        }
        EXPECT_EQ(d.screen().cursorRow(), 1);
        EXPECT_EQ(d.screen().cursorColumn(), 57);
        EXPECT_FALSE(d.cursorVisible());
        EXPECT_EQ(console.border(), 9);
        d.type("d");
    });
    EXPECT_EQ(runToEnd(), 0);
}

TEST_F(MainMenuTest, LettersInEitherCaseChooseAndEveryOtherKeyIsIgnored) {
    for (const char c : std::string("xZ0\r "))
        display.press(Key::character(static_cast<std::uint8_t>(c)));
    display.press(Key::character(keys::kEsc));
    display.press(Key::extended(keys::kF1));
    display.press(Key::extended(30));  // Alt-A: scan 30 behind a zero character
    // Four choices in mixed case, the first file twice, then the quit; the ignored keys queued
    // before them must leave no entry in the list.
    display.type("aBcAd");
    EXPECT_EQ(runToEnd(), 0);
    EXPECT_EQ(started, (std::vector<std::string>{"quest1", "quest2", "quest3", "quest1"}));
}

TEST_F(MainMenuTest, EveryVisitResetsTheMusicAndRedrawsTheSameMenu) {
    // This key is waiting before the menu first asks, so the callback first runs on the second
    // visit, after the test has returned.
    display.type("b");
    int visits = 0;
    display.onStarved([&](MemoryDisplay& d) {
        EXPECT_EQ(screenText(d.screen()), kMenuScreen);
        if (++visits == 1) d.type("d");
    });
    context.console.setColor(2, 3);
    EXPECT_EQ(runToEnd(), 0);
    EXPECT_EQ(menuVisits, (std::vector<int>{1}));
    EXPECT_EQ(resets(), 2);
}

TEST(MainMenuQuit, SaysGoodbyeForFiveSecondsThenClearsAndEnds) {
    testing::InMemoryRun io;
    io.display.type("D");
    const auto start = io.clock.elapsedMs();
    try {
        runProgram(io.context, [](RunContext&, std::string_view) { FAIL(); });
    } catch (const NormalEnd& end) {
        EXPECT_EQ(end.status(), 0);
    }
    // The goodbye is cleared before the program ends, so it can only be seen in the screen kept
    // with the pause.
    ASSERT_EQ(io.display.pauses().size(), 1u);
    EXPECT_EQ(screenText(io.display.pauses()[0].screen),
              rows({{15, std::string(14, ' ') + "Hope you enjoyed the program. Bye!"}}));
    EXPECT_EQ(colorRow(io.console.screen(), 15), "");
    EXPECT_NEAR(static_cast<double>(io.clock.elapsedMs() - start), 5000, 55);
    EXPECT_EQ(screenText(io.console.screen()), rows({}));
}

}  // namespace
}  // namespace quorvane
