#pragma once

#include <string>

#include "console/Screen.hpp"

namespace quorvane::testing {

// The screen as 25 lines of text with trailing blanks dropped, so a test can
// write the expected screen as a multi-line string and a failure shows the diff.
inline std::string screenText(const Screen& screen) {
    std::string text;
    for (int row = 1; row <= Screen::kRows; ++row) {
        std::string line = screen.rowText(row);
        line.erase(line.find_last_not_of(' ') + 1);
        text += line + "\n";
    }
    return text;
}

// The foreground colours of one row as letters: '.' for a blank, else the colour
// 0-31 as 0-9 then a-v.
inline std::string colorRow(const Screen& screen, int row) {
    std::string letters;
    for (int column = 1; column <= Screen::kColumns; ++column) {
        const Cell& cell = screen.at(row, column);
        letters += cell.ch == ' ' ? '.' : "0123456789abcdefghijklmnopqrstuv"[cell.fg];
    }
    letters.erase(letters.find_last_not_of('.') + 1);
    return letters;
}

// Builds the expected 25 rows from the rows given as (row, text) pairs.
inline std::string rows(std::initializer_list<std::pair<int, std::string>> shown) {
    std::string lines[Screen::kRows];
    for (const auto& [row, text] : shown) lines[row - 1] = text;
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    return text;
}

}  // namespace quorvane::testing
