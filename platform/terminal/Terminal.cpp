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
#include "terminal/ProcessGroup.hpp"
#include "terminal/TerminalNote.hpp"

namespace quorvane {

// The capabilities by their names alone: description_.text(attributesOff).
using enum Capability;

namespace {

constexpr int kMinColumns = Screen::kColumns;
constexpr int kMinRows = Screen::kRows - 1;  // row 25 holds only the hidden key line
// The form of the terminal's answer to u7 that TerminalInput reads: every
// description here that can be asked (xterm, screen, tmux, rxvt, st) has it.
constexpr std::string_view kCursorReportForm = "\033[%i%d;%dR";
// How long the program waits for that answer when it leaves the alternate screen.
constexpr int kCursorAnswerMs = 500;
// What taking the terminal changes besides its line modes, in the order it
// is taken, each with what undoes it: the alternate screen and keypad mode
// at once (`take`), then the frames hide the cursor and set colours.
struct Change {
    std::optional<Capability> take;
    Capability undo;
};
constexpr Change kTaken[] = {
    {enterAlternateScreen, leaveAlternateScreen},
    {keypadOn, keypadOff},
    {std::nullopt, cursorNormal},
    {std::nullopt, attributesOff},
};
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
      input_(device_.in(), KeyDecoder(description_.keys(), localeKeyCharset()), monotonicMillis,
             modes_.suspendCharacter()),
      alternateScreen_(description_.has(enterAlternateScreen) ? AlternateScreen::unchecked
                                                              : AlternateScreen::none) {
    signals_.watch(device_.out(), giveBackStrings(Through::normalScreen), modes_);
    takeOver(From::shell);
}

Terminal::~Terminal() {
    close(Afterwards::shell);
}

// A write that fails means the terminal has gone (EIO): the program ends as
// a hang-up ends it, at its next look at the signals.
void Terminal::send(std::string_view bytes) {
    if (!bytes.empty() && !writeAll(device_.out(), bytes)) signals_.stopFor(SIGHUP);
}

// Raw modes, the alternate screen and keypad mode, and a whole new picture
// (at the start, the program's first screen is that picture).
//
// Until it is known whether the alternate screen works, the terminal is
// asked where its cursor is just before the first switch (its answer comes
// in with the keys): see returnToNormalScreen.
//
// After a continue that nothing gave back before (SIGSTOP), the program is
// still on the alternate screen, and is not switched to it again: a terminal
// switched while on it saves its cursor again (xterm does), and leaving it
// at the end would put the cursor where the program's was instead of where
// the shell's is; asked then, the cursor would tell of the wrong screen too.
void Terminal::takeOver(From from) {
    modes_.setRaw();
    std::string bytes;
    if (from == From::shell && alternateScreen_ == AlternateScreen::unchecked &&
        description_.has(askCursor) && description_.text(cursorReport) == kCursorReportForm) {
        input_.expectCursorReport();
        bytes = description_.text(askCursor);
    }
    for (const Change& change : kTaken) {
        if (!change.take || (from == From::alternateScreen && change.take == enterAlternateScreen))
            continue;
        bytes += description_.text(*change.take);
    }
    send(bytes);
    open_ = true;
    readSize();
    if (drawn_ || tooSmall_) drawAll();
}

// Some terminals offer an alternate screen that does nothing: GNU screen's
// description has one, but screen's default (`altscreen off`) ignores the
// switch, and mosh's terminal has none at all. Leaving it then brings
// nothing back, and the last screen written out again on the "normal" screen
// would stand twice. So the first time it is left, the switch is checked
// where the terminal answered at the start: the cursor goes to a place other
// than where it was before the switch, the alternate screen is left, and the
// terminal is asked again. Back where it was before: the switch works. Still
// at the new place: it did nothing, and from then on the program behaves as
// on a terminal without an alternate screen. No answer (in half a second, a
// terminal's round trip even over a slow link): as before, it is trusted.
// Returns whether the normal screen is back (false where there is no
// alternate screen to leave).
bool Terminal::returnToNormalScreen() {
    const std::string leave = description_.text(leaveAlternateScreen);
    if (alternateScreen_ != AlternateScreen::unchecked) {
        if (alternateScreen_ == AlternateScreen::works) send(leave);
        return alternateScreen_ == AlternateScreen::works;
    }
    // The answer asked for at the start may still be on its way (a stop
    // signal can come before it): it is awaited, else it would reach whatever
    // reads the terminal next, the shell as typed text.
    const auto before = input_.awaitCursorReport(kCursorAnswerMs);
    if (!before) {
        send(leave);
        alternateScreen_ = AlternateScreen::works;
        return true;
    }
    const TerminalInput::CursorPosition elsewhere{before->row == 1 ? 2 : 1, 1};
    input_.expectCursorReport();
    send(description_.text(moveTo, elsewhere.row - 1, elsewhere.column - 1) + leave +
         description_.text(askCursor));
    const auto after = input_.awaitCursorReport(kCursorAnswerMs);
    const bool stayed = after && *after == elsewhere;
    alternateScreen_ = stayed ? AlternateScreen::doesNothing : AlternateScreen::works;
    return !stayed;
}

// What undoes the changes of kTaken, in the reverse order, through keypad
// mode or through the alternate screen too (which returnToNormalScreen
// otherwise leaves where it can be seen to work).
std::string Terminal::giveBackStrings(Through through) const {
    std::string bytes;
    for (auto change = std::rbegin(kTaken); change != std::rend(kTaken); ++change) {
        if (change->undo == leaveAlternateScreen && through == Through::keypad) continue;
        bytes += description_.text(change->undo);
    }
    return bytes;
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
    picture_.state.reset();
    if (tooSmall_) {
        drawNotice();
        return;
    }
    show(picture_.screen, picture_.cursor);
}

void Terminal::drawNotice() {
    std::string bytes = description_.text(attributesOff) + description_.text(cursorInvisible) +
                        description_.clearScreen();
    const std::vector<std::string> lines = wrapped(kEnlarge, columns_);
    for (int row = 0; row < std::min(static_cast<int>(lines.size()), rows_); ++row) {
        bytes += description_.text(moveTo, row, 0) + lines[static_cast<std::size_t>(row)];
    }
    send(bytes);
}

// The note is the terminal's, not the program's: the frame kept is the
// program's own, and the terminal shows it noted. The last screen left at the
// end is written from the frame kept, so the note is never part of it.
void Terminal::show(const Screen& screen, Cursor cursor) {
    if (!open_ || tooSmall_) {
        picture_ = {screen, cursor, std::nullopt};
        return;
    }
    drawn_ = true;
    const int rows = std::min(Screen::kRows, rows_);
    FrameWriter::Frame next;
    if (note_.empty() && shownNote_.empty()) {
        next = writer_.frame(picture_, screen, cursor, rows);
    } else {
        auto noted = [rows](const Screen& frame, const std::string& note) {
            return note.empty() ? frame : withNote(frame, note, rows);
        };
        const TerminalPicture shown{noted(picture_.screen, shownNote_), picture_.cursor,
                                    picture_.state};
        next = writer_.frame(shown, noted(screen, note_), cursor, rows);
    }
    shownNote_ = note_;
    picture_ = {screen, cursor, next.picture.state};
    send(next.bytes);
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
    if (open_) send(description_.text(Capability::beep));
}

void Terminal::idle(int ms, IdleEnd end) {
    const std::int64_t deadline = monotonicMillis() + ms;
    for (;;) {
        actOnSignals();
        readKeys();
        if (end == IdleEnd::onKey && keyReady()) return;
        // The suspend key read just now acts at once, not after the wait.
        if (signals_.suspendAsked()) continue;
        const std::int64_t remaining = deadline - monotonicMillis();
        if (remaining <= 0) return;
        const TerminalInput::Woken woken =
            input_.wait(static_cast<int>(remaining), signals_.wakeFd());
        if (woken.hungUp) signals_.stopFor(SIGHUP);
        if (woken.signalled) signals_.clearWake();
    }
}

void Terminal::readKeys() {
    if (!open_) return;
    input_.read();
    if (input_.gone()) signals_.stopFor(SIGHUP);
    if (input_.takeSuspend()) signals_.askSuspend();
}

// The suspend character suspends as SIGTSTP does; where nothing could
// continue the process (an orphaned group), both mean nothing, as the kernel
// decides for its own suspend key.
void Terminal::actOnSignals() {
    if (signals_.stopSignal() != 0) throw SignalStop(signals_.stopSignal());
    if (signals_.suspendAsked()) {
        if (stopWouldBeKept()) {
            suspend();
        } else {
            signals_.cancelSuspend();
        }
    }
    const bool resumed = signals_.resumed();
    const bool resized = signals_.resized();
    if (resumed) {
        // Whatever ran meanwhile may have put its own modes on the terminal
        // (a stop by SIGSTOP gives nothing back first): they are set again,
        // and the screen drawn again.
        takeOver(From::alternateScreen);
    } else if (resized) {
        readSize();
        drawAll();
    }
}

// Gives the terminal back to the shell while stopped, as at the end, and
// takes it again when resumed: the terminal may have been used meanwhile, so
// everything is drawn again.
//
// It is never stopped in the program's modes: a terminal that refuses the
// modes as found has gone, and the program ends as on a hang-up instead.
void Terminal::suspend() {
    giveBackScreen(Afterwards::shell, Leaving::whileStopped);
    if (!modes_.restore()) {
        signals_.stopFor(SIGHUP);
        return;
    }
    signals_.suspendProcess();
    signals_.resumed();
    takeOver(From::shell);
}

void Terminal::close(Afterwards next) {
    if (!open_) return;
    open_ = false;
    giveBackScreen(next, Leaving::forGood);
    // A terminal that refuses its modes back has gone: no key is waited for on it.
    if (!modes_.restore()) signals_.stopFor(SIGHUP);
    signals_.stopWatching();
}

// Undoes what taking the terminal changed, and leaves the last screen's text
// where the learner reads it, in the terminal's own colours: written out
// again on the normal screen where the program drew on the alternate one
// (at the end; while stopped, the shell's own screen is back), else in place
// (LastScreen). The notice of a terminal too small is only cleared away.
void Terminal::giveBackScreen(Afterwards next, Leaving leaving) {
    send(giveBackStrings(Through::keypad));
    const TerminalStrings& strings = writer_.strings();
    if (returnToNormalScreen()) {
        if (leaving == Leaving::forGood) send(lastScreenText(strings, picture_.screen, next));
    } else if (tooSmall_) {
        send(description_.clearScreen());
    } else {
        send(lastScreenInPlace(strings, picture_.screen, next));
    }
}

void Terminal::waitForKeyAfterClose(int settleMs) {
    input_.waitForOneKey(modes_, signals_, settleMs);
}

}  // namespace quorvane
