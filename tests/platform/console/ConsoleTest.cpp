/*
 * Drives a Console against an in-memory display and a manual clock, so that screen, cursor, keys
 * and waiting time can all be checked without a terminal or real delay. Keys are queued on the
 * display before a blocking read, the console works them through its line editing, and the tests
 * then look at the resulting cells. The line editor, the number format and the rules for typed
 * values are also tested alone. Pauses are measured on the clock that the display moves on while
 * it waits.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "console/Console.hpp"
#include "console/LineEditor.hpp"
#include "console/MemoryDisplay.hpp"
#include "support/Fails.hpp"
#include "support/ScreenText.hpp"
#include "system/ProgramEnd.hpp"

namespace quorvane {
namespace {

using testing::rows;
using testing::screenText;

class ConsoleTest : public ::testing::Test {
  protected:
    // The order matters: members are built from top to bottom, the display takes the clock, and
    // the console takes both.
    ManualClock clock;
    MemoryDisplay display{clock};
    Console console{display, clock};
};

// Rows and columns count from 1. The wanted column may be 81 on an 80-column screen, which means
// the row is full and the cursor has not yet moved down.
struct PrintCase {
    const char* name;
    int row, column;
    std::string text;
    LineEnd lineEnd;
    int wantRow, wantColumn;
    int wantTextRow, wantTextColumn;  // where the text's first character lands
};

class PrintTextTest : public ConsoleTest, public ::testing::WithParamInterface<PrintCase> {};

TEST_P(PrintTextTest, PlacesTextAndCursor) {
    const PrintCase& c = GetParam();
    console.moveCursor(c.row, c.column);
    console.printText(c.text, c.lineEnd);
    EXPECT_EQ(console.screen().cursorRow(), c.wantRow);
    EXPECT_EQ(console.screen().cursorColumn(), c.wantColumn);
    // An empty text has no first character, and its case gives 0, 0, which is no cell of the
    // screen.
    if (!c.text.empty()) {
        EXPECT_EQ(console.screen().at(c.wantTextRow, c.wantTextColumn).ch, c.text[0]);
    }
}

// A text that does not fit in the rest of the row starts on the next one: ten characters from
// column 75 would need column 84, so they go to row 4 and leave the cursor at 11. From column 71
// they end exactly at 80, and a line end then goes down one row, not two. From column 1 there is
// no better row to move to, so 100 characters split into 80 and 20.
INSTANTIATE_TEST_SUITE_P(
    Rules, PrintTextTest,
    ::testing::Values(
        PrintCase{"fits", 3, 10, "ABC", LineEnd::no, 3, 13, 3, 10},
        PrintCase{"lineEnd", 3, 10, "ABC", LineEnd::yes, 4, 1, 3, 10},
        PrintCase{"nextRowRule", 3, 75, "ABCDEFGHIJ", LineEnd::no, 4, 11, 4, 1},
        PrintCase{"exactFitStays", 3, 71, "ABCDEFGHIJ", LineEnd::no, 3, 81, 3, 71},
        PrintCase{"exactFitThenLineEndOneRow", 3, 71, "ABCDEFGHIJ", LineEnd::yes, 4, 1, 3, 71},
        PrintCase{"longFromColumnOneWraps", 3, 1, std::string(100, 'W'), LineEnd::no, 4, 21, 3, 1},
        PrintCase{"emptyWithLineEnd", 3, 10, "", LineEnd::yes, 4, 1, 0, 0},
        PrintCase{"lineEndOnRow24Scrolls", 24, 1, "Z", LineEnd::yes, 24, 1, 23, 1},
        PrintCase{"wrapOnRow24Scrolls", 24, 75, "ABCDEFGHIJ", LineEnd::no, 24, 11, 24, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConsoleTest, ScrollingMovesRowsOneTo24AndLeavesRow25) {
    console.moveCursor(1, 1);
    console.printText("first", LineEnd::no);
    console.moveCursor(25, 1);
    console.printText("bottom", LineEnd::no);
    console.moveCursor(24, 1);
    // Set only now, so that background 1 on the new row can come from nothing but the scroll.
    console.setColor(14, 1);
    console.printText("last", LineEnd::yes);
    // The whole screen is compared: "first" has left at the top, "last" has moved up from row 24,
    // and "bottom" has stayed.
    EXPECT_EQ(screenText(console.screen()), rows({{23, "last"}, {25, "bottom"}}));
    // The new row 24 is blank in the current colours.
    EXPECT_EQ(console.screen().at(24, 1).bg, 1);
}

TEST_F(ConsoleTest, ClearScreenUsesCurrentColoursAndHomesCursor) {
    console.moveCursor(10, 10);
    console.setColor(15, 9);  // backgrounds 8-15 show as 0-7
    console.clearScreen();
    // The far corner shows that clearing reaches row 25 too, which scrolling leaves alone;
    // background 9 is stored as 9 - 8 = 1.
    EXPECT_EQ(console.screen().at(25, 80), (Cell{' ', 15, 1}));
    EXPECT_EQ(console.screen().cursorRow(), 1);
    EXPECT_EQ(console.screen().cursorColumn(), 1);
}

TEST_F(ConsoleTest, SetColorKeepsAbsentColours) {
    console.setColor(15, 3, 9);
    console.setColor(4);
    EXPECT_EQ(console.foreground(), 4);
    EXPECT_EQ(console.background(), 3);
    EXPECT_EQ(console.border(), 9);
    console.setColor(std::nullopt, std::nullopt, 2);
    EXPECT_EQ(console.foreground(), 4);
    EXPECT_EQ(console.border(), 2);
}

TEST_F(ConsoleTest, SetTextModeChangesOnlyWhenTheWidthChanges) {
    console.setColor(14, 1);
    console.printText("kept", LineEnd::no);
    // Neither the present width nor an absent one is a change, so text and colours must survive
    // both calls.
    console.setTextMode(80);
    console.setTextMode(std::nullopt);
    EXPECT_EQ(console.screen().rowText(1).substr(0, 4), "kept");
    EXPECT_EQ(console.foreground(), 14);

    console.setTextMode(40);
    EXPECT_EQ(console.screen().rowText(1), std::string(40, ' '));
    EXPECT_EQ(console.foreground(), 7);
    EXPECT_EQ(console.background(), 0);
    // One character more than the new width: 40 fill row 1 and the last one takes the cursor to
    // row 2, which proves that wrapping follows the 40 columns.
    console.printText(std::string(41, 'x'), LineEnd::no);
    EXPECT_EQ(console.screen().cursorRow(), 2);
}

TEST_F(ConsoleTest, OutOfRangeIsAnIllegalFunctionCall) {
    // Each call has one argument just outside its range, or a width that is not supported. The
    // calls after the loop take the highest allowed values, so both sides of those limits are
    // pinned.
    const std::vector<std::function<void()>> calls = {
        [&] { console.moveCursor(0, 1); }, [&] { console.moveCursor(26, 1); },
        [&] { console.moveCursor(1, 0); }, [&] { console.moveCursor(1, 81); },
        [&] { console.setColor(32); },     [&] { console.setColor(-1); },
        [&] { console.setColor(0, 16); },  [&] { console.setColor(0, 0, 16); },
        [&] { console.setTextMode(60); },
    };
    for (std::size_t i = 0; i < calls.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(testing::failsWith(calls[i], "Illegal function call"));
    }
    EXPECT_NO_THROW(console.moveCursor(25, 80));
    EXPECT_NO_THROW(console.setColor(31, 15, 15));
}

TEST(FormatNumber, SevenSignificantDigitsPlainOrWithExponent) {
    // The first place is a blank or the minus sign, and a blank always follows. Up to seven digits
    // are written plainly: 1234567 fits, while 12345678 is rounded to 1.234568E+07. Small numbers
    // follow the same limit: .0000001 needs seven decimals, 1e-8 would need eight and gets an
    // exponent.
    const std::vector<std::pair<double, std::string>> cases = {
        {12, " 12 "},
        {-5, "-5 "},
        {0, " 0 "},
        {0.5, " .5 "},
        {-0.25, "-.25 "},
        {12.5, " 12.5 "},
        {100, " 100 "},
        {29, " 29 "},
        {1234567, " 1234567 "},
        {1e7, " 1E+07 "},
        {12345678, " 1.234568E+07 "},
        {0.0000001, " .0000001 "},
        {1e-8, " 1E-08 "},
        {2.0 / 3.0, " .6666667 "},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(formatNumber(value), text) << value;
}

TEST_F(ConsoleTest, PrintNumberPrintsWithoutLineEnd) {
    console.printText("There are", LineEnd::no);
    console.printNumber(29);
    console.printText("questions", LineEnd::yes);
    // Both blanks around 29 come from the number itself, since neither text has one at that end.
    EXPECT_EQ(console.screen().rowText(1).substr(0, 22), "There are 29 questions");
}

TEST(InputValue, RulesOfTheTypedLine) {
    struct Case {
        std::string line;
        std::optional<std::string> value;
    };
    // No value means the line is refused. A quote counts only as the first character after leading
    // blanks; it then protects commas and blanks up to the closing quote, which may be absent.
    // After a closing quote only blanks may follow, and a comma outside quotes always refuses the
    // line.
    const std::vector<Case> cases = {
        {"", ""},
        {"    ", ""},
        {"  abc  ", "abc"},
        {"a b", "a b"},
        {"ab\"c", "ab\"c"},
        {"\"  a,b  \"", "  a,b  "},
        {"  \"quoted", "quoted"},
        {"\"abc\"   ", "abc"},
        {"\"abc\" x", std::nullopt},
        {"\"abc\",", std::nullopt},
        {"a,b", std::nullopt},
        {",", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(inputValue(c.line), c.value) << '[' << c.line << ']';
}

TEST_F(ConsoleTest, ReadLineEchoesAndEndsAtTheNextRow) {
    console.moveCursor(18, 25);
    console.setColor(9);
    display.type("b\r");
    EXPECT_EQ(console.readLine("Type your answer "), "b");
    EXPECT_EQ(console.screen().rowText(18).substr(24, 20), "Type your answer ? b");
    // The prompt fills columns 25 to 41 and "? " columns 42 and 43, so the answer is echoed at 44.
    EXPECT_EQ(console.screen().at(18, 44).fg, 9);
    EXPECT_EQ(console.screen().cursorRow(), 19);
    EXPECT_EQ(console.screen().cursorColumn(), 1);
}

TEST_F(ConsoleTest, ReadLineShowsTheCursorOnlyWhileWaiting) {
    bool visibleWhileWaiting = false;
    // No key is queued beforehand, so the read runs dry and calls this; it has to type the Enter
    // itself, or the read would have nothing to end on.
    display.onStarved([&](MemoryDisplay& d) {
        visibleWhileWaiting = d.cursorVisible();
        d.type("x\r");
    });
    console.readLine("Q ");
    EXPECT_TRUE(visibleWhileWaiting);
    console.flush();
    EXPECT_FALSE(display.cursorVisible());
}

TEST_F(ConsoleTest, RefusedLineAsksAgainAtColumnOne) {
    console.moveCursor(18, 25);
    // Both lines are queued at once, so the refusal must leave waiting keys alone for the second
    // try to find "ok".
    display.type("a,b\rok\r");
    EXPECT_EQ(console.readLine("Type your answer "), "ok");
    EXPECT_EQ(screenText(console.screen()),
              rows({{18, std::string(24, ' ') + "Type your answer ? a,b"},
                    {19, "Redo from start"},
                    {20, "Type your answer ? ok"}}));
}

TEST_F(ConsoleTest, EditingKeysChangeTheEchoedLine) {
    console.moveCursor(5, 1);
    display.type("abcd");
    display.press(Key::character(keys::kBackspace));  // abc
    display.press(Key::extended(keys::kHome));
    display.type("X");  // overwrite: Xbc
    display.press(Key::extended(keys::kInsert));
    display.type("Y");  // insert: XYbc
    display.press(Key::extended(keys::kEnd));
    display.type("\r");
    EXPECT_EQ(console.readLine(""), "XYbc");
    EXPECT_EQ(console.screen().rowText(5).substr(0, 7), "? XYbc ");
}

// Keys of an editing script: '{' Home, '}' End, '<' Left, '>' Right, '^' Ins,
// '~' Del, '\b' Backspace; any other character is typed.
std::vector<Key> scriptKeys(std::string_view script) {
    std::vector<Key> keys;
    for (const char c : script) {
        switch (c) {
            case '{':
                keys.push_back(Key::extended(keys::kHome));
                break;
            case '}':
                keys.push_back(Key::extended(keys::kEnd));
                break;
            case '<':
                keys.push_back(Key::extended(keys::kLeft));
                break;
            case '>':
                keys.push_back(Key::extended(keys::kRight));
                break;
            case '^':
                keys.push_back(Key::extended(keys::kInsert));
                break;
            case '~':
                keys.push_back(Key::extended(keys::kDelete));
                break;
            // Backspace needs no case of its own: its byte goes through here as a character key.
            default:
                keys.push_back(Key::character(static_cast<std::uint8_t>(c)));
                break;
        }
    }
    return keys;
}

TEST(LineEditor, StartsInOverwriteAndEditsAtTheCursor) {
    struct Case {
        const char* script;
        const char* text;
        std::size_t cursor;
    };
    // In the fourth script the cursor goes from 3 back to 1, Y replaces b and leaves it at 2, End
    // moves it to 3, and Z is appended, which gives aYcZ with the cursor at 4.
    const Case cases[] = {
        {"ab{X", "Xb", 1},        // overwrite from the start
        {"ab{^X", "Xab", 1},      // Ins: inserting
        {"ab{^^X", "Xb", 1},      // Ins again: overwriting again
        {"abc<<Y}Z", "aYcZ", 4},  // overwrite inside, append at the end
        {"abc<\b", "ac", 1},      // Backspace takes the character before the cursor
        {"abc{~", "bc", 0},       // Del the one under it
        {"{\b~<ab>>", "ab", 2},   // nothing to delete or pass at either end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // A new editor for each script, so that no text or insert mode carries over from the one
        // before.
        LineEditor editor;
        for (const Key key : scriptKeys(c.script)) editor.press(key);
        EXPECT_EQ(editor.text(), c.text);
        EXPECT_EQ(editor.cursor(), c.cursor);
    }
}

TEST_F(ConsoleTest, EscEmptiesTheLineOnTheScreenToo) {
    console.moveCursor(5, 1);
    display.type("long answer");
    display.press(Key::character(keys::kEsc));
    display.type("ok\r");
    EXPECT_EQ(console.readLine(""), "ok");
    // "ok" is shorter than the text that Esc removed, so any of the old characters left on the
    // screen would show up here.
    EXPECT_EQ(screenText(console.screen()), rows({{5, "? ok"}}));
}

TEST_F(ConsoleTest, LongLineWrapsAndStopsAt255WithABeep) {
    console.moveCursor(18, 25);
    display.type(std::string(300, 'q') + "\r");
    EXPECT_EQ(console.readLine("Type your answer "), std::string(255, 'q'));
    // 300 typed less 255 kept makes 45 refused, one beep for each; the Enter after them is still
    // taken.
    EXPECT_EQ(display.beeps(), 45);
    // 19 columns of prompt from column 25, then 255 characters over four rows.
    EXPECT_EQ(console.screen().rowText(18).substr(43), std::string(37, 'q'));
    // Row 18 takes 37 characters from column 44 on, rows 19 and 20 take 80 each, and 255 - 197 =
    // 58 are left for this row.
    EXPECT_EQ(console.screen().rowText(21), std::string(58, 'q') + std::string(22, ' '));
    EXPECT_EQ(console.screen().cursorRow(), 22);
}

TEST_F(ConsoleTest, LineRunningPastRow24ScrollsTheScreen) {
    console.moveCursor(1, 1);
    console.printText("top", LineEnd::no);
    console.moveCursor(24, 1);
    // With "? " in front this makes 102 columns, 80 on row 24 and 22 on a row that only a scroll
    // can provide.
    display.type(std::string(100, 'z') + "\r");
    EXPECT_EQ(console.readLine(""), std::string(100, 'z'));
    // Typing scrolled once to fit the line, Enter once more to go below it.
    EXPECT_EQ(console.screen().rowText(22), "? " + std::string(78, 'z'));
    EXPECT_EQ(console.screen().rowText(23).substr(0, 23), std::string(22, 'z') + " ");
    EXPECT_EQ(console.screen().rowText(1).substr(0, 3), "   ");
    EXPECT_EQ(console.screen().cursorRow(), 24);
    EXPECT_EQ(console.screen().cursorColumn(), 1);
}

TEST_F(ConsoleTest, CtrlCAndBreakStopTheLine) {
    for (const Key key : {Key::character(keys::kCtrlC), Key::extended(keys::kBreak)}) {
        display.type("abc");
        display.press(key);
        EXPECT_THROW(console.readLine("? "), BreakStop);
        // Empties the queue between the two rounds, so that nothing left from the first key can
        // reach the second read.
        display.discardKeys();
    }
}

// A manual clock whose readings are given in turn and then stay at the last
// one (a single reading: a clock that never moves on, as at a stuck timer).
class ScriptedClock : public ManualClock {
  public:
    // The base clock starts at 0, so its elapsed time is exactly what was waited, whatever the
    // scripted readings say. At least one reading is required, since now() falls back on the last
    // one.
    explicit ScriptedClock(std::vector<double> readings)
        : ManualClock(0), readings_(std::move(readings)) {}
    double now() override {
        const double reading = readings_[std::min(taken, readings_.size() - 1)];
        ++taken;
        return reading;
    }
    std::int64_t waited() const { return elapsedMs(); }

    std::size_t taken = 0;

  private:
    std::vector<double> readings_;
};

// A pause of the Console on an in-memory display, which moves `clock` on as
// the pause waits.
void pauseSeconds(ManualClock& clock, double seconds) {
    MemoryDisplay display(clock);
    Console console(display, clock);
    console.pauseSeconds(seconds);
}

TEST(PauseSeconds, LastsItsTimeToTheTick) {
    for (const double seconds : {2.0, 3.0, 5.0}) {
        SCOPED_TRACE(seconds);
        // Ten hours and 7 ms into the day: far from midnight, and not on a whole second. The
        // bounds below allow 55 ms, about one tick of the PC timer, either way, so 2 seconds may
        // last 1945 to 2055 ms.
        ManualClock clock(36000000 + 7);
        pauseSeconds(clock, seconds);
        const auto elapsed = clock.elapsedMs() - (36000000 + 7);
        EXPECT_GE(elapsed, seconds * 1000 - 55);
        EXPECT_LE(elapsed, seconds * 1000 + 55);
    }
}

TEST(PauseSeconds, OverMidnightEndsAtTheTenThousandthReading) {
    // One second before midnight the time of day is about to fall back to 0, so a reading five
    // seconds past the start never comes. The limit on readings ends the pause instead, after
    // 10000 of them at 1 ms each.
    ManualClock clock(ManualClock::kDayMs - 1000);
    pauseSeconds(clock, 5);
    EXPECT_EQ(clock.elapsedMs() - (ManualClock::kDayMs - 1000), 10000);

    // The same limit ends a pause whose clock stands still, here seen by the time waited, as the
    // readings tell nothing.
    ScriptedClock frozen({100.0});
    pauseSeconds(frozen, 2);
    EXPECT_EQ(frozen.waited(), 10000);
}

TEST(PauseSeconds, EndsAtTheReadingExactlyItsSecondsPastTheStart) {
    for (const double seconds : {2.0, 3.0, 5.0}) {
        SCOPED_TRACE(seconds);
        // For 2 seconds the readings are 100, 101, 102 and 103. A pause that wanted more than its
        // seconds would go on to the fourth, and the count below would be 4.
        ScriptedClock clock({100.0, 100.0 + seconds - 1, 100.0 + seconds, 100.0 + seconds + 1});
        pauseSeconds(clock, seconds);
        EXPECT_EQ(clock.taken, 3u);  // the start, one short, the exact one
    }
}

TEST(PauseSeconds, ZeroSecondsTakesOneReading) {
    ManualClock clock;
    const auto start = clock.elapsedMs();
    pauseSeconds(clock, 0);
    EXPECT_LE(clock.elapsedMs() - start, 55);
}

// The wait for a tune: the screen shown, then as long as the player says,
// asked again after each wait (the device may turn out to play late).
TEST_F(ConsoleTest, WaitWhileWaitsAsLongAsItIsToldAndAsksAgain) {
    console.printText("Very good.", LineEnd::no);
    // The 0 ends the wait, so 30 + 10 = 40 ms pass in three questions. A fourth question would
    // read past the end of this list.
    std::vector<int> said = {30, 10, 0};
    std::size_t asked = 0;
    const auto start = clock.elapsedMs();
    console.waitWhile([&] { return said[asked++]; });
    EXPECT_EQ(asked, 3u);
    EXPECT_EQ(clock.elapsedMs() - start, 40);
    // The screen does not change between the two waits, so the display records them as a single
    // pause.
    ASSERT_EQ(display.pauses().size(), 1u);
    EXPECT_EQ(display.pauses()[0].ms, 40);
    EXPECT_EQ(display.pauses()[0].screen.rowText(1).substr(0, 10), "Very good.");
}

TEST_F(ConsoleTest, PollKeyNeverWaits) {
    EXPECT_EQ(console.pollKey(), std::nullopt);
    // A newly made clock shows the starting time, so equality means that not a millisecond went
    // by.
    EXPECT_EQ(clock.elapsedMs(), ManualClock().elapsedMs());
    display.press(Key::extended(keys::kF1));
    EXPECT_EQ(console.pollKey(), Key::extended(keys::kF1));
}

}  // namespace
}  // namespace quorvane
