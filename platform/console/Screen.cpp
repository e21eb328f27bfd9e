/*
 * Keeps the cell grid and a cursor counted from 1, which write advances and lineEnd moves down or
 * scrolls. moveCursor stores a position as given, so it must already lie within the grid.
 */
#include "console/Screen.hpp"

#include <algorithm>

namespace quorvane {

Screen::Screen() {
    clear(pc::kWhite, pc::kBlack);
}

void Screen::clear(std::uint8_t fg, std::uint8_t bg) {
    for (auto& row : cells_) row.fill(Cell{' ', fg, bg});
    cursorRow_ = 1;
    cursorColumn_ = 1;
}

void Screen::moveCursor(int row, int column) {
    cursorRow_ = row;
    cursorColumn_ = column;
}

void Screen::write(std::string_view text, std::uint8_t fg, std::uint8_t bg) {
    for (const char c : text) {
        // The wrap waits for the next character: at width 80, 80 characters from column 1 leave
        // the cursor at 81 on the same row.
        if (cursorColumn_ > width_) lineEnd(fg, bg);
        cells_[cursorRow_ - 1][cursorColumn_ - 1] = Cell{static_cast<std::uint8_t>(c), fg, bg};
        ++cursorColumn_;
    }
}

void Screen::lineEnd(std::uint8_t fg, std::uint8_t bg) {
    cursorColumn_ = 1;
    // Row 25 also lands here: the rows above it scroll and the cursor goes back to row 24.
    if (cursorRow_ >= kScrollRows) {
        scrollUp(fg, bg);
        cursorRow_ = kScrollRows;
    } else {
        ++cursorRow_;
    }
}

void Screen::scrollUp(std::uint8_t fg, std::uint8_t bg) {
    std::copy(cells_.begin() + 1, cells_.begin() + kScrollRows, cells_.begin());
    cells_[kScrollRows - 1].fill(Cell{' ', fg, bg});
}

std::string Screen::rowText(int row) const {
    std::string text;
    for (int column = 1; column <= width_; ++column) text += static_cast<char>(at(row, column).ch);
    return text;
}

}  // namespace quorvane
