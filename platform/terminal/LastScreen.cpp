#include "terminal/LastScreen.hpp"

#include <algorithm>

namespace quorvane {

namespace {

// The column of the row's last character that is not blank, 0 for none.
int rowEnd(const Screen& screen, int row) {
    int end = Screen::kColumns;
    while (end > 0 && isBlank(screen.at(row, end))) --end;
    return end;
}

// The last row of rows 1 to `lastRow` with text on it, 0 for none.
int lastTextRow(const Screen& screen, int lastRow) {
    while (lastRow > 0 && rowEnd(screen, lastRow) == 0) --lastRow;
    return lastRow;
}

}  // namespace

std::string lastScreenText(const TerminalStrings& strings, const Screen& screen, Afterwards next) {
    const bool toCursor = next == Afterwards::report;
    // The normal end blanks row 25 (it holds the key line).
    int last = lastTextRow(screen, toCursor ? Screen::kRows : Screen::kScrollRows);
    const int cursorRow = screen.cursorRow();
    const int cursorColumn = std::min(screen.cursorColumn(), Screen::kColumns + 1);
    if (toCursor) last = std::max(last, cursorRow);
    // A report follows at the cursor, as on the PC: back up to it once the
    // rows are written, where the terminal can; else end the rows there.
    const std::string up =
        last > cursorRow && strings.cursorUp ? strings.cursorUp(last - cursorRow) : "";
    const std::string right =
        cursorColumn > 1 && strings.cursorRight ? strings.cursorRight(cursorColumn - 1) : "";
    const bool backUp =
        toCursor && (last == cursorRow || !up.empty()) && (cursorColumn == 1 || !right.empty());
    std::string text;
    for (int row = 1; row <= last; ++row) {
        int end = rowEnd(screen, row);
        if (toCursor && !backUp && row == last) end = std::max(end, cursorColumn - 1);
        for (int column = 1; column <= end; ++column)
            text += strings.glyphs[screen.at(row, column).ch];
        if (row < last || !toCursor) text += "\r\n";
    }
    if (backUp) text += up + "\r" + right;
    return text;
}

std::string lastScreenInPlace(const TerminalStrings& strings, const Screen& screen,
                              Afterwards next) {
    return strings.reset + strings.clearScreen + lastScreenText(strings, screen, next);
}

}  // namespace quorvane
