#include "terminal/FrameWriter.hpp"

#include <algorithm>
#include <array>

#include "console/Cp437.hpp"

namespace quorvane {

namespace {

// PC colour numbers in the terminal's order: the PC counts blue, green, red;
// terminals red, green, blue.
constexpr std::array<int, 8> kTerminalColor = {0, 4, 2, 6, 1, 5, 3, 7};

// A frame that changes more than this is also tried as a clear and a redraw.
constexpr std::size_t kTryRepaintBytes = 64;
// Blanking a row's tail with one control string beats writing this many blanks.
constexpr int kClearTailCells = 5;
// Writing this many unchanged cells again is shorter than moving the cursor past them.
constexpr int kWriteThroughCells = 4;

// The colours of most blank cells: the screen is cleared in them.
Cell commonBlank(const Screen& screen, int rows) {
    std::array<int, 32 * 8> counts{};
    for (int row = 1; row <= rows; ++row) {
        for (int column = 1; column <= Screen::kColumns; ++column) {
            const Cell& cell = screen.at(row, column);
            if (isBlank(cell)) ++counts[cell.fg * 8 + (cell.bg & 7)];
        }
    }
    const auto most = std::max_element(counts.begin(), counts.end()) - counts.begin();
    return Cell{' ', static_cast<std::uint8_t>(most / 8), static_cast<std::uint8_t>(most % 8)};
}

}  // namespace

// Clearing leaves the cells in the colour set only where the terminal has
// background colour erase; without colours there is no colour to keep.
bool FrameWriter::clearsInColour() const {
    return strings_.backColorErase || !strings_.colors;
}

FrameWriter::Pen FrameWriter::penFor(const Cell& cell) const {
    const int color = cell.fg & 15;
    Pen pen;
    pen.fg = kTerminalColor[color & 7] + (strings_.manyColors ? (color & 8) : 0);
    pen.bg = kTerminalColor[cell.bg & 7];
    pen.bold = !strings_.manyColors && (color & 8) != 0;
    pen.blink = cell.fg >= 16;
    return pen;
}

std::string FrameWriter::setPen(const Cell& cell, State& state) const {
    const Pen want = penFor(cell);
    Pen& have = state.pen;
    std::string out;
    if ((have.bold && !want.bold) || (have.blink && !want.blink)) {
        out += strings_.reset;
        have = Pen{};
    }
    if (strings_.colors) {
        if (have.fg != want.fg) {
            out += strings_.foreground(want.fg);
            have.fg = want.fg;
        }
        if (have.bg != want.bg) {
            out += strings_.background(want.bg);
            have.bg = want.bg;
        }
    }
    if (want.bold && !have.bold) {
        out += strings_.bold;
        have.bold = true;
    }
    if (want.blink && !have.blink) {
        out += strings_.blink;
        have.blink = true;
    }
    return out;
}

std::string FrameWriter::moveTo(int row, int column, State& state) const {
    if (state.row == row && state.column == column) return {};
    state.row = row;
    state.column = column;
    return strings_.moveTo(row, column);
}

std::string FrameWriter::drawCells(const Screen* from, const Cell& cleared, const Screen& to,
                                   int rows, State& state, Draw which) const {
    std::string out;
    const bool everything = which == Draw::everything;
    // What the terminal shows at a place: the last frame, or the cleared screen.
    auto before = [&](int row, int column) -> const Cell& {
        return from != nullptr ? from->at(row, column) : cleared;
    };
    auto draw = [&](int row, int column) {
        const Cell& cell = to.at(row, column);
        out += setPen(cell, state);
        out += strings_.glyphs[cell.ch];
        // After the last column the terminal's cursor waits to wrap, at no
        // place that a move could skip.
        ++state.column;
    };
    for (int row = 1; row <= rows; ++row) {
        // The row's tail that is blank in one colour may go with one clear.
        const Cell& last = to.at(row, Screen::kColumns);
        int tail = Screen::kColumns + 1;
        if (isBlank(last)) {
            while (tail > 1 && to.at(row, tail - 1) == last) --tail;
        }
        int changedInTail = 0;
        for (int column = tail; column <= Screen::kColumns; ++column) {
            if (everything || !(before(row, column) == to.at(row, column))) ++changedInTail;
        }
        const bool clearTail =
            clearsInColour() && !strings_.clearToEnd.empty() && changedInTail >= kClearTailCells;
        const int end = clearTail ? tail - 1 : Screen::kColumns;
        for (int column = 1; column <= end; ++column) {
            if (!everything && before(row, column) == to.at(row, column)) continue;
            const int skipped = column - 1 - state.column;
            if (state.row == row - 1 && skipped > 0 && skipped <= kWriteThroughCells) {
                for (int between = state.column + 1; between < column; ++between)
                    draw(row, between);
            }
            out += moveTo(row - 1, column - 1, state);
            draw(row, column);
        }
        if (clearTail) {
            out += moveTo(row - 1, tail - 1, state);
            out += setPen(last, state);
            out += strings_.clearToEnd;
        }
    }
    return out;
}

std::string FrameWriter::repaint(const Screen& to, int rows, State& state) const {
    const bool clearWorks = clearsInColour() && !strings_.clearScreen.empty();
    const Cell blank = commonBlank(to, rows);
    std::string out = setPen(blank, state);
    out += strings_.clearScreen;
    state.row = state.column = 0;
    return out + drawCells(nullptr, blank, to, rows, state,
                           clearWorks ? Draw::changed : Draw::everything);
}

FrameWriter::Frame FrameWriter::frame(const TerminalPicture& shown, const Screen& wanted,
                                      Cursor cursor, int rows) const {
    const bool known = shown.state.has_value();
    std::string out;
    if (cursor == Cursor::hidden && (!known || shown.cursor != Cursor::hidden))
        out += strings_.hideCursor;
    State state;
    if (!known) {
        out += strings_.reset;
        out += repaint(wanted, rows, state);
    } else {
        state = *shown.state;
        std::string cells = drawCells(&shown.screen, Cell{}, wanted, rows, state, Draw::changed);
        if (cells.size() > kTryRepaintBytes) {
            State cleared = *shown.state;
            std::string whole = repaint(wanted, rows, cleared);
            if (whole.size() < cells.size()) {
                cells = std::move(whole);
                state = cleared;
            }
        }
        out += cells;
    }
    const int row = std::min(wanted.cursorRow(), rows);
    const int column = std::min(wanted.cursorColumn(), Screen::kColumns);
    out += moveTo(row - 1, column - 1, state);
    if (cursor == Cursor::visible && (!known || shown.cursor != Cursor::visible))
        out += strings_.showCursor;
    return {std::move(out), TerminalPicture{wanted, cursor, state}};
}

}  // namespace quorvane
