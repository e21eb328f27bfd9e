#pragma once

#include <array>
#include <functional>
#include <string>

#include "console/Cp437.hpp"
#include "console/Screen.hpp"

namespace quorvane {

// The terminal's control strings, read once from its description; tests give
// readable stand-ins. Rows and columns here count from 0, as terminals do.
struct TerminalStrings {
    std::function<std::string(int row, int column)> moveTo;
    std::function<std::string(int color)> foreground;
    std::function<std::string(int color)> background;
    std::function<std::string(int count)> cursorUp;     // empty where the terminal cannot
    std::function<std::string(int count)> cursorRight;  // empty where the terminal cannot
    std::string reset;                                  // all attributes off
    std::string bold;
    std::string blink;
    std::string clearScreen;  // blanks the screen in the current background, cursor home
    std::string clearToEnd;   // blanks the rest of the row in the current background
    std::string showCursor;
    std::string hideCursor;
    bool colors = true;          // the terminal has colours at all
    bool manyColors = true;      // 16 colours: bright ones without bold
    bool backColorErase = true;  // clearing fills with the current background
    // What shows each byte of code page 437: its glyph in the locale's characters.
    std::array<std::string, 256> glyphs = utf8Glyphs();
};

// Turns the terminal's picture from the screen last sent into the one wanted,
// with as few bytes as it can: only changed cells, colours only when they
// change, the cursor moved only when it is not already in place, and a clear
// where that is shorter than redrawing. A typed key in the colour already set
// costs one byte.
class FrameWriter {
  public:
    explicit FrameWriter(TerminalStrings strings) : strings_(std::move(strings)) {}

    // The bytes that show `wanted` on the first `rows` rows (24 or 25).
    std::string update(const Screen& wanted, bool cursorVisible, int rows);

    // The terminal's picture is unknown (at start, after a resize or a resume):
    // the next update repaints it all.
    void forget();

    const TerminalStrings& strings() const { return strings_; }

  private:
    struct Pen {
        int fg = -1;  // terminal colour, -1 unknown
        int bg = -1;
        bool bold = false;
        bool blink = false;
        bool known = false;  // false: the attributes in force are not known
    };
    struct State {
        Pen pen;
        int row = -1;  // where the terminal's cursor is, -1 unknown
        int column = -1;
    };

    // The cells of `to` that differ from the last frame (`from`), or from a
    // screen cleared to `cleared` when there is no last frame.
    std::string drawCells(const Screen* from, const Cell& cleared, const Screen& to, int rows,
                          State& state, bool everything) const;
    std::string repaint(const Screen& to, int rows, State& state) const;
    std::string setPen(const Cell& cell, State& state) const;
    std::string moveTo(int row, int column, State& state) const;
    Pen penFor(const Cell& cell) const;
    bool clearsInColour() const;

    TerminalStrings strings_;
    Screen shown_;
    bool known_ = false;
    State state_;
    int cursorVisible_ = -1;
};

}  // namespace quorvane
