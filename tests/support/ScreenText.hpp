// Screens as text: a test writes the rows it expects, and a failure shows the
// rows that differ. The text of a row is its characters, trailing blanks not
// significant; its colours are one letter a cell (see colorRow).
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "console/Screen.hpp"

namespace quorvane::testing {

// The screen as 25 lines of text with trailing blanks dropped, so a test can
// write the expected screen as a multi-line string and a failure shows the diff.
std::string screenText(const Screen& screen);

// Builds the expected 25 rows of screenText from the rows given as (row, text) pairs.
std::string rows(std::initializer_list<std::pair<int, std::string>> shown);

// Row text without its trailing blanks.
std::string trimmedRow(const Screen& screen, int row);

// The foreground colours of one row, a letter a cell, trailing blanks dropped:
// '.' for a blank cell, 0-9 A-F for the colours 0 to 15 and g-v for 16 to 31
// (blinking 0 to 15), so 14 is E and 20 is k.
std::string colorRow(const Screen& screen, int row);

// Compares a screen with 25 expected rows (one per line of `rows`, a leading
// newline allowed, trailing blanks not significant), naming every row that differs.
void expectScreen(const Screen& screen, std::string_view rows);

// The same for the colours: 25 rows of colorRow's letters, where a blank
// stands for a blank cell as '.' does.
void expectColors(const Screen& screen, std::string_view rows);

// Whether `text` appears anywhere on the screen.
bool screenShows(const Screen& screen, std::string_view text);

}  // namespace quorvane::testing
