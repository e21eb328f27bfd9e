#include "terminal/Terminal.hpp"

#include <signal.h>

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "system/ProgramEnd.hpp"
#include "system/SystemClock.hpp"
#include "system/WriteAll.hpp"
#include "terminal/KeyCharset.hpp"
#include "terminal/LocaleGlyphs.hpp"

namespace quorvane {

// The capabilities by their names alone: description_.text(attributesOff).
using enum Capability;

namespace {

constexpr int kMinColumns = Screen::kColumns;
constexpr int kMinRows = Screen::kRows - 1;  // row 25 holds only the hidden key line
constexpr std::string_view kEnlarge =
    "Please enlarge the terminal to at least 80 columns and 24 rows.";

TerminalStrings frameStringsOf(const TerminalDescription& description) {
    TerminalStrings strings = description.frameStrings();
    strings.glyphs = localeGlyphs();
    return strings;
}

// The notice in lines of at most `width` characters, broken between words.
std::vector<std::string> wrapped(std::string_view text, int width) {
    std::vector<std::string> lines;
    const auto limit = static_cast<std::size_t>(std::max(width, 1));
    while (!text.empty()) {
        std::size_t take = std::min(text.size(), limit);
        if (take < text.size()) {
            const std::size_t blank = text.substr(0, take + 1).rfind(' ');
            if (blank != std::string_view::npos && blank > 0) take = blank;
        }
        lines.emplace_back(text.substr(0, take));
        text.remove_prefix(take);
        while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    }
    return lines;
}

}  // namespace

Terminal::Terminal()
    : description_(device_.out()),
      modes_(device_.in()),
      writer_(frameStringsOf(description_)),
      input_(device_.in(), KeyDecoder(description_.keys(), localeKeyCharset())),
      alternateScreen_(description_.has(enterAlternateScreen)) {
    modes_.watchSignals(device_.out(), giveBackStrings());
    takeOver();
}

Terminal::~Terminal() {
    close(Afterwards::shell);
}

// Raw modes, the alternate screen and keypad mode, and a whole new picture.
void Terminal::takeOver() {
    modes_.setRaw();
    writeAll(device_.out(), description_.text(enterAlternateScreen) + description_.text(keypadOn));
    open_ = true;
    readSize();
    drawAll();
}

// What puts the terminal's own settings back: normal attributes, the cursor,
// the keypad's normal mode and the normal screen.
std::string Terminal::giveBackStrings() const {
    return description_.text(attributesOff) + description_.text(cursorNormal) +
           description_.text(keypadOff) + description_.text(leaveAlternateScreen);
}

void Terminal::readSize() {
    if (const auto size = device_.size()) {
        rows_ = size->rows;
        columns_ = size->columns;
    } else {
        rows_ = std::max(description_.lines(), kMinRows);
        columns_ = std::max(description_.columns(), kMinColumns);
    }
    tooSmall_ = columns_ < kMinColumns || rows_ < kMinRows;
}

// Everything again, from a cleared terminal: at start, after a resize or a resume.
void Terminal::drawAll() {
    picture_ = {};
    if (tooSmall_) {
        drawNotice();
        return;
    }
    show(wanted_, wantedCursor_);
}

void Terminal::drawNotice() {
    std::string bytes = description_.text(attributesOff) + description_.text(cursorInvisible) +
                        description_.clearScreen();
    const std::vector<std::string> lines = wrapped(kEnlarge, columns_);
    for (int row = 0; row < std::min(static_cast<int>(lines.size()), rows_); ++row) {
        bytes += description_.text(moveTo, row, 0) + lines[static_cast<std::size_t>(row)];
    }
    writeAll(device_.out(), bytes);
}

void Terminal::show(const Screen& screen, Cursor cursor) {
    wanted_ = screen;
    wantedCursor_ = cursor;
    if (!open_ || tooSmall_) return;
    const std::string bytes =
        writer_.update(picture_, wanted_, wantedCursor_, std::min(Screen::kRows, rows_));
    if (!bytes.empty()) writeAll(device_.out(), bytes);
}

std::optional<Key> Terminal::nextKey() {
    if (open_) {
        actOnSignals();
        readKeys();
    }
    if (!keyReady()) return std::nullopt;
    return input_.take();
}

void Terminal::discardKeys() {
    readKeys();
    input_.discard();
}

void Terminal::beep() {
    if (open_) writeAll(device_.out(), description_.text(Capability::beep));
}

void Terminal::idle(int ms, IdleEnd end) {
    const std::int64_t deadline = monotonicMillis() + ms;
    for (;;) {
        actOnSignals();
        readKeys();
        if (end == IdleEnd::onKey && keyReady()) return;
        const std::int64_t remaining = deadline - monotonicMillis();
        if (remaining <= 0) return;
        const TerminalInput::Woken woken =
            input_.wait(static_cast<int>(remaining), modes_.wakeFd());
        if (woken.hungUp) modes_.stopFor(SIGHUP);
        if (woken.signalled) modes_.clearWake();
    }
}

void Terminal::readKeys() {
    if (open_) input_.read();
}

void Terminal::actOnSignals() {
    if (modes_.stopSignal() != 0) throw SignalStop(modes_.stopSignal());
    if (modes_.suspendAsked()) suspend();
    const bool resumed = modes_.resumed();
    if (modes_.resized() || resumed) {
        readSize();
        drawAll();
    }
}

// Gives the terminal back to the shell while stopped, as at the end, and
// takes it again when resumed: the terminal may have been used meanwhile, so
// everything is drawn again.
void Terminal::suspend() {
    std::string bytes = description_.text(attributesOff);
    if (!alternateScreen_) bytes += description_.text(moveTo, rows_ - 1, 0);
    writeAll(device_.out(), bytes + giveBackStrings());
    modes_.restore();
    modes_.suspendProcess();
    modes_.resumed();
    takeOver();
}

void Terminal::close(Afterwards next) {
    if (!open_) return;
    open_ = false;
    writeAll(device_.out(), description_.text(attributesOff));
    finishOnScreen(next);
    modes_.restore();
    modes_.stopWatching();
}

// Where the program drew on the alternate screen, the normal screen gets the
// last screen's text; else the picture stays where it is (the notice of a
// terminal too small is cleared away).
void Terminal::finishOnScreen(Afterwards next) {
    const std::string restore = description_.text(cursorNormal) + description_.text(keypadOff);
    const TerminalStrings& strings = writer_.strings();
    if (alternateScreen_) {
        writeAll(device_.out(), restore + description_.text(leaveAlternateScreen) +
                                    lastScreenText(strings, wanted_, next));
        return;
    }
    const std::string bytes =
        tooSmall_ ? description_.clearScreen() : lastScreenInPlace(strings, wanted_, next, rows_);
    writeAll(device_.out(), bytes + restore);
}

void Terminal::waitForKeyAfterClose(int settleMs) {
    modes_.waitForOneKey(settleMs, TerminalInput::kEscDelayMs);
}

}  // namespace quorvane
