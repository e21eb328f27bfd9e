#include <gtest/gtest.h>

#include <algorithm>

#include "terminal/FrameWriter.hpp"
#include "terminal/LastScreen.hpp"

namespace quorvane {
namespace {

// Readable stand-ins for the terminal's control strings.
TerminalStrings readableStrings() {
    TerminalStrings strings;
    strings.moveTo = [](int row, int column) {
        std::string tag = "<";
        tag += std::to_string(row);
        tag += ',';
        tag += std::to_string(column);
        return tag += '>';
    };
    strings.foreground = [](int color) {
        std::string tag = "<f";
        tag += std::to_string(color);
        return tag += '>';
    };
    strings.background = [](int color) {
        std::string tag = "<b";
        tag += std::to_string(color);
        return tag += '>';
    };
    strings.cursorUp = [](int count) { return "<up" + std::to_string(count) + '>'; };
    strings.cursorRight = [](int count) { return "<right" + std::to_string(count) + '>'; };
    strings.reset = "<0>";
    strings.bold = "<bold>";
    strings.blink = "<blink>";
    strings.clearScreen = "<clear>";
    strings.clearToEnd = "<el>";
    strings.showCursor = "<show>";
    strings.hideCursor = "<hide>";
    return strings;
}

Screen withText(Screen screen, int row, int column, std::string_view text, std::uint8_t fg,
                std::uint8_t bg = 0) {
    screen.moveCursor(row, column);
    screen.write(text, fg, bg);
    return screen;
}

// A writer and the picture it leaves, frame after frame, as the Terminal keeps them.
class FrameWriterTest : public ::testing::Test {
  protected:
    std::string update(const Screen& screen, Cursor cursor, int rows = 25) {
        FrameWriter::Frame next = writer.frame(picture, screen, cursor, rows);
        picture = next.picture;
        return next.bytes;
    }

    FrameWriter writer{readableStrings()};
    TerminalPicture picture;
};

// The first frame of a writer of its own, on a terminal whose picture is unknown.
std::string firstFrame(const TerminalStrings& strings, const Screen& screen, int rows = 25) {
    return FrameWriter(strings).frame(TerminalPicture{}, screen, Cursor::hidden, rows).bytes;
}

TEST_F(FrameWriterTest, FirstFrameClearsInTheCommonColoursAndDrawsOnlyTheText) {
    Screen screen;
    screen.clear(15, 0);
    screen = withText(screen, 5, 22, "AB C", 4);  // PC red is the terminal's 1
    screen.moveCursor(1, 57);
    EXPECT_EQ(update(screen, Cursor::hidden), "<hide><0><f15><b0><clear><4,21><f1>AB C<0,56>");
}

TEST_F(FrameWriterTest, AKeyTypedInTheColourSetCostsOneByte) {
    Screen screen = withText(Screen(), 18, 25, "Type your answer ? ", 9);
    update(screen, Cursor::visible);
    for (const char key : std::string("hello")) {
        screen.write(std::string(1, key), 9, 0);
        EXPECT_EQ(update(screen, Cursor::visible), std::string(1, key));
    }
}

TEST_F(FrameWriterTest, ColoursAndAttributesChangeOnlyWhenNeeded) {
    Screen screen;
    update(screen, Cursor::hidden);
    screen = withText(screen, 2, 1, "ab", 14);
    screen = withText(screen, 2, 3, "c", 20);  // blinking red
    screen = withText(screen, 2, 4, "d", 4);   // red without blink: attributes off first
    EXPECT_EQ(update(screen, Cursor::hidden), "<1,0><f11>ab<f1><blink>c<0><f1><b0>d");
}

TEST_F(FrameWriterTest, ShortGapsAreWrittenThroughAndRowTailsCleared) {
    Screen screen = withText(Screen(), 3, 1, "abcdefghijklmnop", 7);
    update(screen, Cursor::hidden);
    screen = withText(screen, 3, 1, "X", 7);
    screen = withText(screen, 3, 4, "Y", 7);  // two unchanged cells between: written again
    screen = withText(screen, 3, 6, "           ", 7);  // the rest of the row goes blank
    EXPECT_EQ(update(screen, Cursor::hidden), "<2,0>XbcY<2,5><el><2,16>");
}

TEST_F(FrameWriterTest, EightColourTerminalsShowBrightAsBold) {
    TerminalStrings strings = readableStrings();
    strings.manyColors = false;
    Screen screen = withText(Screen(), 1, 1, "x", 14);  // yellow: bright brown
    screen.moveCursor(1, 2);
    EXPECT_EQ(firstFrame(strings, screen), "<hide><0><f7><b0><clear><f3><bold>x");
}

TEST_F(FrameWriterTest, WithoutBackgroundEraseEveryCellIsDrawn) {
    TerminalStrings strings = readableStrings();
    strings.backColorErase = false;
    const std::string bytes = firstFrame(strings, Screen(), 24);
    EXPECT_EQ(bytes.substr(0, 24), "<hide><0><f7><b0><clear>");
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), ' '), 24 * 80);  // every cell of 24 rows
    EXPECT_EQ(bytes.find("<24,"), std::string::npos);
}

TEST_F(FrameWriterTest, ALostPictureIsRepaintedAndTheCursorShowsOnlyWhenAsked) {
    Screen screen = withText(Screen(), 1, 1, "x", 7);
    screen.moveCursor(1, 2);
    update(screen, Cursor::visible);
    EXPECT_EQ(update(screen, Cursor::visible), "");
    EXPECT_EQ(update(screen, Cursor::hidden), "<hide>");
    picture.state.reset();  // the picture lost: at start, after a resize or a resume
    EXPECT_EQ(update(screen, Cursor::visible), "<0><f7><b0><clear>x<show>");
}

TEST_F(FrameWriterTest, ALargeChangeIsSentAsAClearWhenThatIsShorter) {
    Screen screen;
    for (int row = 1; row <= 20; ++row) screen = withText(screen, row, 1, std::string(60, 'q'), 7);
    update(screen, Cursor::hidden);
    Screen cleared;
    cleared.clear(7, 0);
    EXPECT_EQ(update(cleared, Cursor::hidden), "<clear>");
}

TEST_F(FrameWriterTest, MonochromeTerminalsClearWithoutColourCodes) {
    TerminalStrings strings = readableStrings();
    strings.colors = false;
    strings.manyColors = false;
    strings.backColorErase = false;  // no colour to keep, so clearing still works
    Screen screen = withText(Screen(), 5, 22, "AB", 15);
    screen = withText(screen, 6, 1, "c", 4);
    screen.moveCursor(1, 57);
    EXPECT_EQ(firstFrame(strings, screen), "<hide><0><clear><4,21><bold>AB<5,0><0>c<0,56>");
}

TEST_F(FrameWriterTest, GlyphsComeFromTheTable) {
    TerminalStrings strings = readableStrings();
    strings.glyphs[0x82].assign(1, 'e');
    strings.glyphs[0xC4].assign(1, '-');
    Screen screen = withText(Screen(), 1, 1, "caf\x82 \xC4\xC4", 7);
    screen.moveCursor(1, 8);
    EXPECT_EQ(firstFrame(strings, screen), "<hide><0><f7><b0><clear>cafe --");
}

// Rows of the quiz's screen in colours, as the last screen finds them.
Screen lastScreenExample() {
    Screen screen;
    screen.clear(15, 1);  // white on blue: colour codes would show
    screen = withText(screen, 2, 5, "There are 1 questions", 14, 1);
    screen = withText(screen, 4, 1, "Type your answer ? ab", 9, 1);
    screen = withText(screen, 25, 1, "F1 key line", 7, 1);
    return screen;
}

TEST_F(FrameWriterTest, TheLastScreenIsPlainTextInTheTerminalsOwnColours) {
    EXPECT_EQ(lastScreenText(readableStrings(), lastScreenExample(), Afterwards::shell),
              "\r\n    There are 1 questions\r\n\r\nType your answer ? ab\r\n");
}

TEST_F(FrameWriterTest, TheLastScreenBeforeAReportEndsAtTheProgramsCursor) {
    Screen screen = lastScreenExample();
    screen.moveCursor(4, 22);
    std::string rowEnds;
    for (int row = 4; row < 25; ++row) rowEnds += "\r\n";
    EXPECT_EQ(lastScreenText(readableStrings(), screen, Afterwards::report),
              "\r\n    There are 1 questions\r\n\r\nType your answer ? ab" + rowEnds +
                  "F1 key line<up21>\r<right21>");
}

// On the normal screen the rows drawn are cleared in the terminal's own
// colours and the same text written again in the same places, nothing of
// the quiz's colours left; what follows goes below it or at the cursor.
TEST_F(FrameWriterTest, TheLastScreenInPlaceIsWrittenAgainInTheTerminalsOwnColours) {
    Screen screen = lastScreenExample();
    screen.moveCursor(4, 22);
    const TerminalStrings strings = readableStrings();
    for (const Afterwards next : {Afterwards::shell, Afterwards::report}) {
        SCOPED_TRACE(next == Afterwards::shell ? "shell" : "report");
        EXPECT_EQ(lastScreenInPlace(strings, screen, next),
                  "<0><clear>" + lastScreenText(strings, screen, next));
    }
}

}  // namespace
}  // namespace quorvane
