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

// The frame the terminal is to show and what it is known to show of it, as
// far as the bytes sent to it tell: where they left the cursor and which
// attributes are in force. Nothing is known (`state` empty, as at first)
// whenever the terminal's picture is lost (at start, after a resize or a
// resume): the next frame then repaints it all.
struct TerminalPicture {
    struct Pen {
        int fg = -1;  // terminal colour, -1 its own (after attributes off)
        int bg = -1;
        bool bold = false;
        bool blink = false;
    };
    // The cursor's place (from 0; column kColumns: past the last column,
    // where the terminal's cursor waits to wrap, no place to count on) and
    // the attributes, which every cell drawn changes.
    struct State {
        Pen pen;
        int row = 0;
        int column = 0;
    };

    Screen screen;                   // the last frame
    Cursor cursor = Cursor::hidden;  // whether it shows the cursor
    std::optional<State> state;      // none: the terminal's picture is not known
};

// Turns the terminal's picture into the frame wanted, with as few bytes as
// it can: only changed cells, colours only when they change, the cursor moved
// only when it is not already in place, and a clear where that is shorter
// than redrawing. A typed key in the colour already set costs one byte. It
// holds the terminal's control strings and nothing else: a frame is a
// function of the picture shown and the one wanted.
class FrameWriter {
  public:
    explicit FrameWriter(TerminalStrings strings) : strings_(std::move(strings)) {}

    struct Frame {
        std::string bytes;
        TerminalPicture picture;  // what the bytes leave on the terminal
    };
    // The bytes that show `wanted` on the first `rows` rows (24 or 25) of a
    // terminal that shows `shown`.
    Frame frame(const TerminalPicture& shown, const Screen& wanted, Cursor cursor, int rows) const;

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
