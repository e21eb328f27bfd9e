#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "console/Cp437.hpp"
#include "console/Display.hpp"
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

// What the terminal shows, as far as the bytes sent to it tell: the last
// frame, where the bytes left the cursor and which attributes are in force.
// Its owner keeps it from one frame to the next and empties it (`= {}`)
// whenever the terminal's picture is lost (at start, after a resize or a
// resume), so that the next frame repaints it all.
struct TerminalPicture {
    struct Pen {
        int fg = -1;  // terminal colour, -1 unknown
        int bg = -1;
        bool bold = false;
        bool blink = false;
        bool known = false;  // false: the attributes in force are not known
    };
    // The cursor's place and the attributes, which every cell drawn changes.
    struct State {
        Pen pen;
        int row = -1;  // where the terminal's cursor is, -1 unknown
        int column = -1;
    };

    std::optional<Screen> screen;  // the last frame shown; none: unknown
    State state;
    std::optional<Cursor> cursor;  // whether the cursor shows; none: unknown
};

// Turns the terminal's picture into the frame wanted, with as few bytes as
// it can: only changed cells, colours only when they change, the cursor moved
// only when it is not already in place, and a clear where that is shorter
// than redrawing. A typed key in the colour already set costs one byte. It
// holds the terminal's control strings and nothing else: the picture, from
// which each frame's bytes are worked out, is its caller's.
class FrameWriter {
  public:
    explicit FrameWriter(TerminalStrings strings) : strings_(std::move(strings)) {}

    // The bytes that show `wanted` on the first `rows` rows (24 or 25), from
    // the terminal's `picture`, which becomes what they leave on it.
    std::string update(TerminalPicture& picture, const Screen& wanted, Cursor cursor,
                       int rows) const;

    const TerminalStrings& strings() const { return strings_; }

  private:
    using Pen = TerminalPicture::Pen;
    using State = TerminalPicture::State;

    // Which cells of `to` are drawn: those that differ from what the terminal
    // shows, or every one (after a clear that does not fill in colour).
    enum class Draw { changed, everything };
    // The cells of `to` that differ from the last frame (`from`), or from a
    // screen cleared to `cleared` when there is no last frame.
    std::string drawCells(const Screen* from, const Cell& cleared, const Screen& to, int rows,
                          State& state, Draw which) const;
    std::string repaint(const Screen& to, int rows, State& state) const;
    std::string setPen(const Cell& cell, State& state) const;
    std::string moveTo(int row, int column, State& state) const;
    Pen penFor(const Cell& cell) const;
    bool clearsInColour() const;

    TerminalStrings strings_;
};

}  // namespace quorvane
