#include "terminal/Terminal.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "system/WriteAll.hpp"
#include "terminal/LocaleGlyphs.hpp"

namespace quorvane {

namespace {

constexpr int kMinColumns = Screen::kColumns;
constexpr int kMinRows = Screen::kRows - 1;  // row 25 holds only the hidden key line
constexpr std::string_view kEnlarge =
    "Please enlarge the terminal to at least 80 columns and 24 rows.";
// A lone Esc is the Esc key once this long has passed without another byte.
constexpr int kEscDelayMs = 25;
// Keys a terminal can send beyond this many waiting are dropped, as a full PC
// keyboard buffer drops them.
constexpr std::size_t kMaxTypeAhead = 4096;

std::int64_t monotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}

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

Terminal::Device::Device() {
    onStandardStreams = isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
    if (onStandardStreams) {
        in = STDIN_FILENO;
        out = STDOUT_FILENO;
        return;
    }
    in = out = ::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (in < 0) throw NoTerminal("no terminal to show the quiz on");
    own = true;
}

Terminal::Device::~Device() {
    if (own) ::close(in);
}

Terminal::Terminal()
    : onStandardStreams_(device_.onStandardStreams),
      description_(device_.out),
      modes_(device_.in),
      writer_(frameStringsOf(description_)),
      decoder_(description_.keys(), localeKeyCharset()),
      alternateScreen_(description_.has("smcup")) {
    modes_.watchSignals(device_.out, giveBackStrings());
    takeOver();
}

Terminal::~Terminal() {
    close(false);
}

// Raw modes, the alternate screen and keypad mode, and a whole new picture.
void Terminal::takeOver() {
    modes_.setRaw();
    writeAll(device_.out, description_.text("smcup") + description_.text("smkx"));
    open_ = true;
    readSize();
    drawAll();
}

// What puts the terminal's own settings back: normal attributes, the cursor,
// the keypad's normal mode and the normal screen.
std::string Terminal::giveBackStrings() const {
    return description_.text("sgr0") + description_.text("cnorm") + description_.text("rmkx") +
           description_.text("rmcup");
}

void Terminal::readSize() {
    winsize size{};
    if (ioctl(device_.out, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        rows_ = size.ws_row;
        columns_ = size.ws_col;
    } else {
        rows_ = std::max(description_.number("lines"), kMinRows);
        columns_ = std::max(description_.number("cols"), kMinColumns);
    }
    tooSmall_ = columns_ < kMinColumns || rows_ < kMinRows;
}

// Everything again, from a cleared terminal: at start, after a resize or a resume.
void Terminal::drawAll() {
    writer_.forget();
    if (tooSmall_) {
        drawNotice();
        return;
    }
    show(wanted_, wantedCursor_);
}

void Terminal::drawNotice() {
    std::string bytes =
        description_.text("sgr0") + description_.text("civis") + description_.clearScreen();
    const std::vector<std::string> lines = wrapped(kEnlarge, columns_);
    for (int row = 0; row < std::min(static_cast<int>(lines.size()), rows_); ++row) {
        bytes += description_.text("cup", row, 0) + lines[static_cast<std::size_t>(row)];
    }
    writeAll(device_.out, bytes);
}

void Terminal::show(const Screen& screen, bool cursorVisible) {
    wanted_ = screen;
    wantedCursor_ = cursorVisible;
    if (!open_ || tooSmall_) return;
    const std::string bytes =
        writer_.update(wanted_, wantedCursor_, std::min(Screen::kRows, rows_));
    if (!bytes.empty()) writeAll(device_.out, bytes);
}

// Keys typed while the terminal is too small wait, unused, until it is large
// enough again: the learner cannot see what they would act on.
std::optional<Key> Terminal::nextKey() {
    if (open_) {
        actOnSignals();
        readKeys();
    }
    if (!keyReady()) return std::nullopt;
    const Key key = keys_.front();
    keys_.pop_front();
    return key;
}

void Terminal::discardKeys() {
    readKeys();
    decodePending(true);
    keys_.clear();
}

void Terminal::beep() {
    if (open_) writeAll(device_.out, description_.text("bel"));
}

void Terminal::idle(int ms, bool untilKey) {
    const std::int64_t deadline = monotonicMs() + ms;
    for (;;) {
        actOnSignals();
        readKeys();
        if (untilKey && keyReady()) return;
        const std::int64_t remaining = deadline - monotonicMs();
        if (remaining <= 0) return;
        const int timeout = pending_.empty()
                                ? static_cast<int>(remaining)
                                : std::min(static_cast<int>(remaining), escapeWaitLeft());
        pollfd waits[2] = {{device_.in, POLLIN, 0}, {modes_.wakeFd(), POLLIN, 0}};
        poll(waits, modes_.wakeFd() >= 0 ? 2 : 1, timeout);
        // A terminal that hung up without a SIGHUP would wake every wait at once.
        if ((waits[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0 &&
            (waits[0].revents & POLLIN) == 0) {
            modes_.stopFor(SIGHUP);
        }
        if (waits[1].revents & POLLIN) modes_.clearWake();
    }
}

void Terminal::readKeys() {
    if (!open_) return;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = read(device_.in, buffer, sizeof buffer)) > 0) {
        pending_.append(buffer, static_cast<std::size_t>(got));
        decodePending(false);
        // The wait for the rest of a key counts from its last byte.
        pendingSinceMs_ = monotonicMs();
    }
    if (escapeWaitOver()) decodePending(true);
}

void Terminal::decodePending(bool complete) {
    std::string_view rest = pending_;
    while (!rest.empty()) {
        const KeyDecoder::Result result = decoder_.decode(rest, complete);
        if (result.length == 0) break;
        if (result.key && keys_.size() < kMaxTypeAhead) keys_.push_back(*result.key);
        rest.remove_prefix(result.length);
    }
    pending_.erase(0, pending_.size() - rest.size());
}

bool Terminal::escapeWaitOver() const {
    return !pending_.empty() && escapeWaitLeft() == 0;
}

int Terminal::escapeWaitLeft() const {
    return static_cast<int>(
        std::max<std::int64_t>(0, pendingSinceMs_ + kEscDelayMs - monotonicMs()));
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
    std::string bytes = description_.text("sgr0");
    if (!alternateScreen_) bytes += description_.text("cup", rows_ - 1, 0);
    writeAll(device_.out, bytes + giveBackStrings());
    modes_.restore();
    modes_.suspendProcess();
    modes_.resumed();
    takeOver();
}

void Terminal::close(bool toCursor) {
    if (!open_) return;
    open_ = false;
    writeAll(device_.out, description_.text("sgr0"));
    finishOnScreen(toCursor);
    modes_.restore();
    modes_.stopWatching();
}

// Where the program drew on the alternate screen, the normal screen gets the
// last screen's text; else the picture stays where it is, with row 25 blanked
// at the normal end, and the cursor goes where what follows belongs: after the
// last row, or at the program's cursor for a report.
void Terminal::finishOnScreen(bool toCursor) {
    const std::string restore = description_.text("cnorm") + description_.text("rmkx");
    if (alternateScreen_) {
        writeAll(device_.out,
                 restore + description_.text("rmcup") + writer_.lastScreen(wanted_, toCursor));
        return;
    }
    std::string bytes;
    if (tooSmall_) {
        bytes = description_.clearScreen();
    } else if (toCursor) {
        const int column = std::min(wanted_.cursorColumn(), Screen::kColumns);
        bytes = description_.text("cup", std::min(wanted_.cursorRow(), rows_) - 1, column - 1);
    } else {
        if (rows_ >= Screen::kRows)
            bytes = description_.text("cup", Screen::kRows - 1, 0) + description_.text("el");
        int last = Screen::kScrollRows;
        while (last > 1 && wanted_.rowText(last).find_first_not_of(std::string_view(" \0", 2)) ==
                               std::string::npos) {
            --last;
        }
        bytes += description_.text("cup", last - 1, 0) + "\r\n";
    }
    writeAll(device_.out, bytes + restore);
}

void Terminal::waitForKeyAfterClose(int settleMs) {
    modes_.waitForOneKey(settleMs, kEscDelayMs);
}

}  // namespace quorvane
