// The note beside the program's screen: on row 25, or on a terminal of 24 rows
// where it hides nothing the program draws.
#include <gtest/gtest.h>

#include <string>

#include "terminal/TerminalNote.hpp"

namespace quorvane {
namespace {

Screen withRowsWritten(int from, int to) {
    Screen screen;
    for (int row = from; row <= to; ++row) {
        screen.moveCursor(row, 30);
        screen.write("text", pc::kYellow, pc::kBlack);
    }
    screen.moveCursor(18, 44);
    return screen;
}

TEST(TerminalNoteTest, StandsOnRow25OrTheLowestBlankRowOf24) {
    struct Case {
        const char* name;
        Screen screen;
        int rows;
        int noteRow;
    };
    Screen colouredBlank = withRowsWritten(1, 22);
    colouredBlank.moveCursor(24, 1);
    colouredBlank.write(std::string(80, ' '), pc::kWhite, pc::kBlue);
    const Case cases[] = {
        {"25 rows, the whole screen written", withRowsWritten(1, 25), 25, 25},
        {"a taller terminal", withRowsWritten(1, 24), 40, 25},
        {"24 rows, row 24 blank", withRowsWritten(1, 23), 24, 24},
        {"24 rows, row 24 written", withRowsWritten(11, 24), 24, 10},
        {"blanks on a background are not blank", colouredBlank, 24, 23},
        {"24 rows, every row written", withRowsWritten(1, 24), 24, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(noteRow(c.screen, c.rows), c.noteRow);
    }
}

TEST(TerminalNoteTest, FillsItsRowBlackOnWhiteAndLeavesTheRestAsItWas) {
    const Screen screen = withRowsWritten(11, 23);
    const std::string note = " Preview of draft" + std::string(80, '.');
    const Screen noted = withNote(screen, note, 24);

    EXPECT_EQ(noted.rowText(24), note.substr(0, 80));
    for (int column = 1; column <= 80; ++column) {
        ASSERT_EQ(noted.at(24, column).fg, pc::kBlack) << column;
        ASSERT_EQ(noted.at(24, column).bg, pc::kWhite) << column;
    }
    for (int row = 1; row <= 23; ++row) EXPECT_EQ(noted.rowText(row), screen.rowText(row)) << row;
    EXPECT_EQ(noted.cursorRow(), 18);
    EXPECT_EQ(noted.cursorColumn(), 44);

    const Screen shortNote = withNote(screen, " Preview", 25);
    EXPECT_EQ(shortNote.rowText(25), " Preview" + std::string(72, ' '));
    EXPECT_EQ(shortNote.at(25, 80).bg, pc::kWhite);

    const Screen full = withRowsWritten(1, 24);
    EXPECT_EQ(withNote(full, note, 24), full) << "nowhere to stand: the frame as it is";
}

}  // namespace
}  // namespace quorvane
