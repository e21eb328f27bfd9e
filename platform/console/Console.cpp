/*
 * Keeps the text screen and current colours in memory and hands the screen to the display only
 * when it is flushed or a key is awaited. Printing, colour and cursor calls change this state
 * alone, so what they drew appears at the next key poll, pause or line input. Line input prints a
 * prompt, edits in place on the same screen, then parses the line and repeats until it is
 * accepted. Numbers are formatted to at most seven significant digits before they take the
 * ordinary text path.
 */
#include "console/Console.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "console/LineEditor.hpp"
#include "system/ProgramEnd.hpp"

namespace quorvane {

namespace {

constexpr std::string_view kRedo = "Redo from start";

bool inRange(int value, int low, int high) {
    return value >= low && value <= high;
}

// The defaults are evaluated at the call site, so the Failure carries the file and line of the
// check that refused the argument.
[[noreturn]] void illegalFunctionCall(const char* file = __builtin_FILE(),
                                      unsigned line = __builtin_LINE()) {
    throw Failure(messages::kIllegalFunctionCall, file, line);
}

bool isBlank(char c) {
    return c == ' ';
}

}  // namespace

Console::Console(Display& display, Clock& clock) : display_(display), clock_(clock) {}

void Console::clearScreen() {
    screen_.clear(foreground_, background_ & 7);
}

// No value, or the width already in use, leaves text and colours alone. On a real change the
// colours are reset before clearing, because clearScreen fills with them.
void Console::setTextMode(std::optional<int> columns) {
    if (!columns) return;
    if (*columns != 40 && *columns != 80) illegalFunctionCall();
    if (*columns == screen_.width()) return;
    screen_.setWidth(*columns);
    foreground_ = pc::kWhite;
    background_ = pc::kBlack;
    border_ = pc::kBlack;
    clearScreen();
}

// All three values are checked before any is stored, so a refused call changes nothing. Background
// keeps its full value here, but drawing masks it with 7: 9 is stored as 9 and drawn as 1.
void Console::setColor(std::optional<int> foreground, std::optional<int> background,
                       std::optional<int> border) {
    if ((foreground && !inRange(*foreground, 0, 31)) ||
        (background && !inRange(*background, 0, 15)) || (border && !inRange(*border, 0, 15))) {
        illegalFunctionCall();
    }
    if (foreground) foreground_ = static_cast<std::uint8_t>(*foreground);
    if (background) background_ = static_cast<std::uint8_t>(*background);
    if (border) border_ = static_cast<std::uint8_t>(*border);
}

void Console::moveCursor(int row, int column) {
    if (!inRange(row, 1, Screen::kRows) || !inRange(column, 1, screen_.width())) {
        illegalFunctionCall();
    }
    screen_.moveCursor(row, column);
}

// Text too long for the rest of the row moves to a new row whole. At column 1 it is written where
// it stands, since a fresh row would give no more room.
void Console::printText(std::string_view text, LineEnd lineEnd) {
    const std::uint8_t bg = background_ & 7;
    if (static_cast<int>(text.size()) > screen_.roomOnRow() && screen_.cursorColumn() > 1) {
        screen_.lineEnd(foreground_, bg);
    }
    screen_.write(text, foreground_, bg);
    if (lineEnd == LineEnd::yes) screen_.lineEnd(foreground_, bg);
}

void Console::printNumber(double value) {
    printText(formatNumber(value), LineEnd::no);
}

std::optional<Key> Console::pollKey() {
    flush();
    return display_.nextKey();
}

Key Console::waitForKey() {
    return nextKeyShowing(Cursor::hidden);
}

void Console::pauseSeconds(double seconds) {
    constexpr int kMaxReadings = 10000;
    const double start = clock_.now();
    flush();
    // Readings come about 1 ms apart. Those that fall within one tick of the
    // clock would all read the same, so they are counted without waking for each.
    int readings = 0;
    while (readings < kMaxReadings) {
        // The lower bound of 1 makes every pass advance, and the upper bound stops the total at
        // the limit: after 9990 readings, a tick 55 ms away gives a step of 10. The pause
        // therefore ends even if the clock stands still or jumps back.
        const int step = std::clamp(clock_.msToNextTick(), 1, kMaxReadings - readings);
        display_.idle(step, IdleEnd::atDeadline);
        readings += step;
        if (clock_.now() - start >= seconds) return;
    }
}

void Console::waitWhile(const std::function<int()>& msLeft) {
    flush();
    // The time left is asked for again after each idle, so the callback can lengthen or shorten
    // the wait while it runs.
    for (int ms = msLeft(); ms > 0; ms = msLeft()) display_.idle(ms, IdleEnd::atDeadline);
}

void Console::flush() {
    display_.show(screen_, Cursor::hidden);
}

Key Console::nextKeyShowing(Cursor cursor) {
    display_.show(screen_, cursor);
    for (;;) {
        if (auto key = display_.nextKey()) return *key;
        display_.idle(kKeyWaitMs, IdleEnd::onKey);
    }
}

std::string Console::readLine(std::string_view prompt) {
    const std::string shownPrompt = std::string(prompt) + "? ";
    printText(shownPrompt, LineEnd::no);
    for (;;) {
        if (auto value = inputValue(editLine())) return *value;
        printText(kRedo, LineEnd::yes);
        printText(shownPrompt, LineEnd::no);
    }
}

// Edits a line at the cursor, echoing it on the screen as it changes; a line
// that runs past row 24 scrolls the screen up, as typing on the PC does.
std::string Console::editLine() {
    const std::uint8_t bg = background_ & 7;
    if (screen_.cursorColumn() > screen_.width()) screen_.lineEnd(foreground_, bg);
    int startRow = screen_.cursorRow();
    const int startColumn = screen_.cursorColumn();
    const int width = screen_.width();
    // With width 80 and start column 71, index 10 gives (70 + 10) / 80 = 1, the next row, and
    // place puts it in column 1. startRow is captured by reference, so both helpers follow a
    // scroll.
    auto rowOf = [&](std::size_t index) {
        return startRow + (startColumn - 1 + static_cast<int>(index)) / width;
    };
    auto place = [&](std::size_t index) {
        const int linear = startColumn - 1 + static_cast<int>(index);
        screen_.moveCursor(startRow + linear / width, linear % width + 1);
    };

    LineEditor editor;
    std::size_t drawn = 0;
    for (;;) {
        const Key key = nextKeyShowing(Cursor::visible);
        if (isBreakKey(key)) throw BreakStop();
        const LineEditor::Outcome outcome = editor.press(key);
        if (outcome == LineEditor::Outcome::refused) display_.beep();
        if (outcome != LineEditor::Outcome::changed && outcome != LineEditor::Outcome::finished) {
            continue;
        }
        const std::string& text = editor.text();
        // Room is needed for the cursor cell after the text too, so a line that exactly fills row
        // 24 already scrolls. Each scroll moves the line's start up one row.
        while (startRow > 1 && startRow <= Screen::kScrollRows &&
               rowOf(text.size()) > Screen::kScrollRows) {
            screen_.moveCursor(Screen::kScrollRows, 1);
            screen_.lineEnd(foreground_, bg);
            --startRow;
        }
        place(0);
        screen_.write(text, foreground_, bg);
        // A shortened line leaves old characters behind: 12 drawn and 11 left means one blank to
        // write.
        if (drawn > text.size()) {
            screen_.write(std::string(drawn - text.size(), ' '), foreground_, bg);
        }
        drawn = text.size();
        if (outcome == LineEditor::Outcome::finished) {
            // The blanks may have carried the cursor past the text, so it is written again to end
            // the line from its true end.
            place(0);
            screen_.write(text, foreground_, bg);
            screen_.lineEnd(foreground_, bg);
            return text;
        }
        place(editor.cursor());
    }
}

std::string formatNumber(double value) {
    if (value == 0) return " 0 ";
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.6e", std::fabs(value));
    // buffer is d.dddddde±XX: seven significant digits and the exponent.
    std::string digits = std::string(1, buffer[0]) + std::string(buffer + 2, 6);
    const int exponent = std::atoi(buffer + 9);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    const int length = static_cast<int>(digits.size());
    // For 123.45 the digits are 12345 and the exponent is 2, so scale is -2 and three digits stand
    // before the point.
    const int scale = exponent - (length - 1);  // value = digits x 10^scale

    std::string body;
    // 1234567 stays plain, while 10000000 has scale 7 and length 1 and becomes 1E+07. Small values
    // depend on their digits: .0000001 stays plain, but 0.00123456 has scale -8 and becomes
    // 1.23456E-03.
    if (std::abs(scale) <= 7 && scale + length <= 7) {
        const int whole = length + scale;  // digits before the point
        if (scale >= 0) {
            body.append(digits).append(static_cast<std::size_t>(scale), '0');
        } else if (whole > 0) {
            body.append(digits, 0, whole).append(1, '.').append(digits, whole);
        } else {
            body.append(1, '.').append(static_cast<std::size_t>(-whole), '0').append(digits);
        }
    } else {
        body.append(digits, 0, 1);
        if (length > 1) body.append(1, '.').append(digits, 1);
        char power[16];
        std::snprintf(power, sizeof power, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        body.append(power);
    }
    body.insert(body.begin(), value < 0 ? '-' : ' ');
    body.push_back(' ');
    return body;
}

// Quotes keep commas and outer blanks, and a missing closing quote takes the rest of the line.
// Unquoted text is trimmed and refused if it holds a comma. An empty line yields an empty string,
// not nullopt, so Enter alone is accepted.
std::optional<std::string> inputValue(std::string_view line) {
    std::size_t start = 0;
    while (start < line.size() && isBlank(line[start])) ++start;
    const std::string_view rest = line.substr(start);
    if (!rest.empty() && rest.front() == '"') {
        const std::size_t close = rest.find('"', 1);
        if (close == std::string_view::npos) return std::string(rest.substr(1));
        for (const char c : rest.substr(close + 1)) {
            if (!isBlank(c)) return std::nullopt;
        }
        return std::string(rest.substr(1, close - 1));
    }
    if (rest.find(',') != std::string_view::npos) return std::nullopt;
    std::size_t end = rest.size();
    while (end > 0 && isBlank(rest[end - 1])) --end;
    return std::string(rest.substr(0, end));
}

}  // namespace quorvane
