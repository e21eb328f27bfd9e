/*
 * Picks a row for the note and draws it into a copy of the frame, leaving the caller's screen as
 * it was. When noteRow() finds none, withNote() returns the plain copy.
 */
#include "terminal/TerminalNote.hpp"

#include <algorithm>
#include <string>

namespace quorvane {

namespace {

bool isBlank(const Screen& screen, int row) {
    for (int column = 1; column <= Screen::kColumns; ++column) {
        const Cell& cell = screen.at(row, column);
        // A space on a coloured background is visible, so its row counts as used.
        if (cell.ch != ' ' || cell.bg != pc::kBlack) return false;
    }
    return true;
}

}  // namespace

int noteRow(const Screen& screen, int rows) {
    if (rows >= Screen::kRows) return Screen::kRows;
    for (int row = std::min(rows, Screen::kScrollRows); row >= 1; --row) {
        if (isBlank(screen, row)) return row;
    }
    return 0;
}

Screen withNote(const Screen& screen, std::string_view note, int rows) {
    Screen noted = screen;
    const int row = noteRow(screen, rows);
    if (row == 0) return noted;
    const auto width = static_cast<std::size_t>(screen.width());
    std::string text(note.substr(0, width));
    // The padding colours the whole row: at width 80, 5 characters get 75 spaces.
    text.resize(width, ' ');
    noted.moveCursor(row, 1);
    noted.write(text, pc::kBlack, pc::kWhite);
    noted.moveCursor(screen.cursorRow(), screen.cursorColumn());
    return noted;
}

}  // namespace quorvane
