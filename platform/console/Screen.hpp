#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/PcColor.hpp"

namespace quorvane {

// One character cell: a byte of code page 437, a foreground 0-31 (16-31 blink)
// and a background 0-7.
struct Cell {
    std::uint8_t ch = ' ';
    std::uint8_t fg = pc::kWhite;
    std::uint8_t bg = pc::kBlack;
    friend bool operator==(const Cell&, const Cell&) = default;
};

// A cell that shows no character: a blank, or byte 0, which the PC shows as one.
inline bool isBlank(const Cell& cell) {
    return cell.ch == ' ' || cell.ch == 0;
}

// The 25 x 80 text screen as a plain value, with the PC's text rules: output
// wraps after the last column, going below row 24 scrolls rows 1-24, and row 25
// never scrolls. Rows and columns count from 1.
class Screen {
  public:
    static constexpr int kRows = 25;
    static constexpr int kColumns = 80;
    static constexpr int kScrollRows = 24;

    Screen();

    const Cell& at(int row, int column) const { return cells_[row - 1][column - 1]; }
    int cursorRow() const { return cursorRow_; }
    // May be one past the width while a wrap is pending after the last column.
    int cursorColumn() const { return cursorColumn_; }
    int width() const { return width_; }

    // Blanks every row in the given colours and homes the cursor.
    void clear(std::uint8_t fg, std::uint8_t bg);
    void setWidth(int columns) { width_ = columns; }
    void moveCursor(int row, int column);

    // Writes the text at the cursor in the given colours, wrapping and scrolling.
    void write(std::string_view text, std::uint8_t fg, std::uint8_t bg);
    // Column 1 of the next row, scrolling rows 1-24 when that is below row 24.
    void lineEnd(std::uint8_t fg, std::uint8_t bg);
    // Room left on the cursor's row.
    int roomOnRow() const { return width_ - cursorColumn_ + 1; }

    // A row's characters as text (the bytes as they are), for tests and the last screen.
    std::string rowText(int row) const;

    friend bool operator==(const Screen&, const Screen&) = default;

  private:
    void scrollUp(std::uint8_t fg, std::uint8_t bg);

    std::array<std::array<Cell, kColumns>, kRows> cells_;
    int cursorRow_ = 1;
    int cursorColumn_ = 1;
    int width_ = kColumns;
};

}  // namespace quorvane
