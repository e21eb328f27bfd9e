#pragma once

#include <string_view>

#include "console/Screen.hpp"

namespace quorvane {

// A line the terminal shows beside the program's screen, on a row the program
// never writes: row 25 where the terminal has 25 rows or more. A terminal of 24
// rows has no row 25, so there the note takes the lowest row that is blank in
// the frame (row 24 but when an answer line has run down to it), and
// stands nowhere while every row holds something: it never hides what the
// program draws. Returns the row, or 0 for nowhere.
int noteRow(const Screen& screen, int rows);

// The frame with `note` on its note row, black on white across the row, cut at
// the screen's width; the cursor stays where it was.
Screen withNote(const Screen& screen, std::string_view note, int rows);

}  // namespace quorvane
