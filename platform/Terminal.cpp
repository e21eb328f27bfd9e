// The one file that talks to ncursesw and to the terminal's modes.
#include "platform/Terminal.hpp"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "platform/Cp437.hpp"
#include "platform/FrameWriter.hpp"

namespace quorvane {

namespace {

constexpr int kMinColumns = Screen::kColumns;
constexpr int kMinRows = Screen::kRows - 1;  // row 25 holds only the hidden key line
constexpr std::string_view kEnlarge = "Please enlarge the terminal to at least 80 columns and 24 rows.";
constexpr int kEscDelayMs = 25;

// The terminal's keys as PC keys. ncurses decodes what the terminal description
// lists; the common variants below are added so that every terminal's arrows,
// Home, End and function keys arrive decoded.
struct KeyName {
    int curses;
    std::uint8_t scan;
};
constexpr std::array<KeyName, 26> kExtendedKeys = {{
    {KEY_F(1), 59},  {KEY_F(2), 60},   {KEY_F(3), 61},  {KEY_F(4), 62},    {KEY_F(5), 63},
    {KEY_F(6), 64},  {KEY_F(7), 65},   {KEY_F(8), 66},  {KEY_F(9), 67},    {KEY_F(10), 68},
    {KEY_F(11), 133}, {KEY_F(12), 134}, {KEY_HOME, 71}, {KEY_A1, 71},      {KEY_UP, 72},
    {KEY_PPAGE, 73}, {KEY_A3, 73},     {KEY_LEFT, 75},  {KEY_RIGHT, 77},   {KEY_END, 79},
    {KEY_C1, 79},    {KEY_DOWN, 80},   {KEY_NPAGE, 81}, {KEY_C3, 81},      {KEY_IC, 82},
    {KEY_DC, 83},
}};

struct Sequence {
    const char* bytes;
    int curses;
};
constexpr std::array<Sequence, 36> kSequences = {{
    {"\033[A", KEY_UP},     {"\033[B", KEY_DOWN},   {"\033[C", KEY_RIGHT},  {"\033[D", KEY_LEFT},
    {"\033OA", KEY_UP},     {"\033OB", KEY_DOWN},   {"\033OC", KEY_RIGHT},  {"\033OD", KEY_LEFT},
    {"\033[H", KEY_HOME},   {"\033OH", KEY_HOME},   {"\033[1~", KEY_HOME},  {"\033[7~", KEY_HOME},
    {"\033[F", KEY_END},    {"\033OF", KEY_END},    {"\033[4~", KEY_END},   {"\033[8~", KEY_END},
    {"\033OP", KEY_F(1)},   {"\033OQ", KEY_F(2)},   {"\033OR", KEY_F(3)},   {"\033OS", KEY_F(4)},
    {"\033[11~", KEY_F(1)}, {"\033[12~", KEY_F(2)}, {"\033[13~", KEY_F(3)}, {"\033[14~", KEY_F(4)},
    {"\033[15~", KEY_F(5)}, {"\033[17~", KEY_F(6)}, {"\033[18~", KEY_F(7)}, {"\033[19~", KEY_F(8)},
    {"\033[20~", KEY_F(9)}, {"\033[21~", KEY_F(10)}, {"\033[23~", KEY_F(11)}, {"\033[24~", KEY_F(12)},
    {"\033[2~", KEY_IC},    {"\033[3~", KEY_DC},    {"\033[5~", KEY_PPAGE}, {"\033[6~", KEY_NPAGE},
}};

// Signal state: handlers only set a flag and wake the wait loop through a pipe;
// crash handlers write the reset string prepared at start-up and re-raise.
volatile sig_atomic_t gStopSignal = 0;
volatile sig_atomic_t gResized = 0;
int gWakePipe[2] = {-1, -1};
int gResetFd = -1;
char gReset[256];
std::size_t gResetLength = 0;
termios gSavedModes{};
bool gHaveSavedModes = false;

void wake() {
    if (gWakePipe[1] >= 0) {
        const char byte = 0;
        [[maybe_unused]] const auto ignored = write(gWakePipe[1], &byte, 1);
    }
}

void onStopSignal(int signal) {
    gStopSignal = signal;
    wake();
}

// A resize, or a resume after a suspension (ncurses' own handler repaints its
// idea of the screen, which is blank): either way the screen is drawn again.
void onResize(int) {
    gResized = 1;
    wake();
}

void onCrash(int signal) {
    if (gResetFd >= 0) {
        [[maybe_unused]] const auto ignored = write(gResetFd, gReset, gResetLength);
        if (gHaveSavedModes) tcsetattr(gResetFd, TCSANOW, &gSavedModes);
    }
    ::signal(signal, SIG_DFL);
    raise(signal);
}

void install(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a wait must wake for the flag
    sigaction(signal, &action, nullptr);
}

void appendCapability(const char* name) {
    char* value = tigetstr(const_cast<char*>(name));
    if (value == nullptr || value == reinterpret_cast<char*>(-1)) return;
    const std::size_t length = std::strlen(value);
    if (gResetLength + length >= sizeof gReset) return;
    std::memcpy(gReset + gResetLength, value, length);
    gResetLength += length;
}

// A terminal capability's string, with its parameter applied; empty where absent.
std::string capability(const char* name, int first = -1, int second = -1) {
    char* value = tigetstr(const_cast<char*>(name));
    if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
    if (second >= 0) {
        value = tiparm(value, first, second);
    } else if (first >= 0) {
        value = tiparm(value, first);
    }
    return value != nullptr ? std::string(value) : std::string();
}

bool hasCapability(const char* name) {
    char* value = tigetstr(const_cast<char*>(name));
    return value != nullptr && value != reinterpret_cast<char*>(-1);
}

std::int64_t monotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}

}  // namespace

void writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t done = write(fd, text.data(), text.size());
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(done));
    }
}

Terminal::Terminal() {
    onStandardStreams_ = isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
    if (onStandardStreams_) {
        in_ = stdin;
        out_ = stdout;
    } else {
        const int fd = ::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) throw NoTerminal("no terminal to show the quiz on");
        in_ = fdopen(fd, "r");
        out_ = fdopen(dup(fd), "w");
        ownStreams_ = true;
        if (in_ == nullptr || out_ == nullptr) throw NoTerminal("no terminal to show the quiz on");
    }
    inFd_ = fileno(in_);
    outFd_ = fileno(out_);
    gHaveSavedModes = tcgetattr(inFd_, &gSavedModes) == 0;

    if (pipe2(gWakePipe, O_CLOEXEC | O_NONBLOCK) != 0) gWakePipe[0] = gWakePipe[1] = -1;
    // Ours are installed first, so ncurses leaves these signals to us.
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) install(signal, onStopSignal);
    install(SIGWINCH, onResize);
    install(SIGCONT, onResize);

    const char* term = getenv("TERM");
    SCREEN* screen = newterm(term != nullptr && *term != '\0' ? term : "vt100", out_, in_);
    if (screen == nullptr) throw NoTerminal("the terminal type is not known (TERM)");
    set_term(screen);
    open_ = true;
    setUpScreen();

    gResetFd = outFd_;
    for (const char* name : {"sgr0", "cnorm", "rmkx", "rmcup"}) appendCapability(name);
    for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT}) install(signal, onCrash);
}

Terminal::~Terminal() { close(false); }

void Terminal::setUpScreen() {
    unicode_ = std::string_view(nl_langinfo(CODESET)) == "UTF-8";
    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    intrflush(stdscr, FALSE);
    nodelay(stdscr, TRUE);
    meta(stdscr, TRUE);
    set_escdelay(kEscDelayMs);
    curs_set(0);
    for (const Sequence& sequence : kSequences) {
        if (key_defined(sequence.bytes) == 0) define_key(sequence.bytes, sequence.curses);
    }
    // ncurses sets up the terminal and reads its keys; the screen is drawn by
    // the FrameWriter, which keeps the colours from one frame to the next. So
    // stdscr stays untouched, and reading a key never repaints it.
    untouchwin(stdscr);
    const int colors = tigetnum(const_cast<char*>("colors"));
    TerminalStrings strings;
    strings.moveTo = [](int row, int column) { return capability("cup", row, column); };
    strings.foreground = [](int color) { return capability("setaf", color); };
    strings.background = [](int color) { return capability("setab", color); };
    strings.reset = capability("sgr0");
    strings.bold = capability("bold");
    strings.blink = capability("blink");
    strings.clearScreen = capability("clear");
    strings.clearToEnd = capability("el");
    strings.showCursor = capability("cnorm");
    strings.hideCursor = capability("civis");
    strings.colors = colors >= 8;
    strings.manyColors = colors >= 16;
    strings.backColorErase = tigetflag(const_cast<char*>("bce")) > 0;
    strings.unicode = unicode_;
    writer_.emplace(std::move(strings));
    tooSmall_ = COLS < kMinColumns || LINES < kMinRows;
    drawAll();
}

// Everything again, from a cleared terminal: at start, after a resize or a resume.
void Terminal::drawAll() {
    writer_->forget();
    if (tooSmall_) {
        writeAll(outFd_, capability("sgr0") + capability("clear") +
                             std::string(kEnlarge.substr(0, static_cast<std::size_t>(std::max(COLS, 0)))));
        return;
    }
    show(wanted_, wantedCursor_);
}

void Terminal::show(const Screen& screen, bool cursorVisible) {
    wanted_ = screen;
    wantedCursor_ = cursorVisible;
    if (!open_ || tooSmall_) return;
    const std::string bytes = writer_->update(wanted_, wantedCursor_, std::min(Screen::kRows, LINES));
    if (!bytes.empty()) writeAll(outFd_, bytes);
}

std::optional<Key> Terminal::nextKey() {
    if (open_) {
        actOnSignals();
        readAvailableKeys();
    }
    if (keys_.empty()) return std::nullopt;
    const Key key = keys_.front();
    keys_.pop_front();
    return key;
}

void Terminal::discardKeys() {
    readAvailableKeys();
    keys_.clear();
}

void Terminal::beep() {
    if (open_) ::beep();
}

void Terminal::idle(int ms, bool untilKey) {
    const std::int64_t deadline = monotonicMs() + ms;
    for (;;) {
        actOnSignals();
        readAvailableKeys();
        if (untilKey && !keys_.empty()) return;
        const std::int64_t remaining = deadline - monotonicMs();
        if (remaining <= 0) return;
        pollfd waits[2] = {{inFd_, POLLIN, 0}, {gWakePipe[0], POLLIN, 0}};
        poll(waits, gWakePipe[0] >= 0 ? 2 : 1, static_cast<int>(remaining));
        // A terminal that hung up without a SIGHUP would wake every wait at once.
        if ((waits[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0 && (waits[0].revents & POLLIN) == 0) {
            gStopSignal = SIGHUP;
        }
        if (waits[1].revents & POLLIN) {
            char drain[64];
            while (read(gWakePipe[0], drain, sizeof drain) > 0) {
            }
        }
    }
}

void Terminal::actOnSignals() {
    if (gStopSignal != 0) throw SignalStop(gStopSignal);
    if (gResized != 0) {
        gResized = 0;
        resize();
    }
}

void Terminal::resize() {
    winsize size{};
    if (ioctl(outFd_, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return;
    resize_term(size.ws_row, size.ws_col);
    untouchwin(stdscr);
    tooSmall_ = COLS < kMinColumns || LINES < kMinRows;
    drawAll();
}

// Keys that a terminal can send but that would corrupt the state are kept out of the queue.
constexpr std::size_t kMaxTypeAhead = 4096;

void Terminal::readAvailableKeys() {
    if (!open_) return;
    for (;;) {
        wint_t value = 0;
        const int status = wget_wch(stdscr, &value);
        if (status == ERR) return;
        takeKey(status, value);
    }
}

void Terminal::takeKey(int status, unsigned int value) {
    std::optional<Key> key;
    if (status == KEY_CODE_YES) {
        if (value == KEY_RESIZE) {
            resize();
            return;
        }
        if (value == KEY_BACKSPACE) key = Key::character(keys::kBackspace);
        if (value == KEY_ENTER) key = Key::character(keys::kEnter);
        for (const KeyName& name : kExtendedKeys) {
            if (name.curses == static_cast<int>(value)) key = Key::extended(name.scan);
        }
        // Any other decoded key (Shift-Tab, Ctrl-arrows, F13...) is still a key
        // press, as on the PC, but none that the program gives a meaning.
        if (!key) key = Key::extended(keys::kUnknown);
    } else if (value == keys::kEsc) {
        takeEscape();
        return;
    } else if (value == '\n' || value == '\r') {
        key = Key::character(keys::kEnter);
    } else if (value == 127) {
        key = Key::character(keys::kBackspace);
    } else if (value > 0 && value < 0x80) {
        key = Key::character(static_cast<std::uint8_t>(value));
    } else if (auto byte = cp437FromUnicode(static_cast<char32_t>(value))) {
        key = Key::character(*byte);
    }
    if (key) queue(*key);
}

void Terminal::queue(Key key) {
    if (keys_.size() < kMaxTypeAhead) keys_.push_back(key);
}

// A lone Esc is a key, and so is a key that follows it at once (Alt and a key
// arrive so too: a terminal cannot tell them from Esc typed quickly before the
// key, as a paste or a script does). An escape sequence that no table decoded
// (a key this terminal sends in some other form) is one unknown key, so its
// bytes never land in an answer.
void Terminal::takeEscape() {
    wint_t value = 0;
    int status = wget_wch(stdscr, &value);
    if (status == ERR || status == KEY_CODE_YES || (value != '[' && value != 'O')) {
        queue(Key::character(keys::kEsc));
        if (status != ERR) takeKey(status, value);
        return;
    }
    while ((status = wget_wch(stdscr, &value)) != ERR) {
        if (status != KEY_CODE_YES && value >= 0x40 && value <= 0x7E) break;
    }
    queue(Key::extended(keys::kUnknown));
}

void Terminal::close(bool toCursor) {
    if (!open_) return;
    open_ = false;
    const bool alternate = hasCapability("smcup");
    writeAll(outFd_, capability("sgr0"));
    curs_set(1);
    endwin();
    if (alternate) writeLastScreen(toCursor);
    if (gHaveSavedModes) tcsetattr(inFd_, TCSANOW, &gSavedModes);
    gResetFd = -1;
    for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT}) ::signal(signal, SIG_DFL);
}

void Terminal::writeLastScreen(bool toCursor) {
    auto isBlank = [&](int row, int column) {
        const Cell& cell = wanted_.at(row, column);
        return (cell.ch == ' ' || cell.ch == 0) && (cell.bg & 7) == 0;
    };
    auto blankRow = [&](int row) {
        for (int column = 1; column <= Screen::kColumns; ++column) {
            if (!isBlank(row, column)) return false;
        }
        return true;
    };
    // The normal end blanks row 25 (it holds the key line).
    int last = toCursor ? Screen::kRows : Screen::kScrollRows;
    while (last > 0 && blankRow(last)) --last;
    const int cursorRow = wanted_.cursorRow();
    const int cursorColumn = std::min(wanted_.cursorColumn(), Screen::kColumns + 1);
    if (toCursor) last = std::max(last, cursorRow);
    // A report follows at the cursor, as on the PC: back up to it once the
    // rows are written, where the terminal can; else end the rows there.
    const std::string up = last > cursorRow ? capability("cuu", last - cursorRow) : std::string();
    const std::string right = cursorColumn > 1 ? capability("cuf", cursorColumn - 1) : std::string();
    const bool backUp = toCursor && (last == cursorRow || !up.empty()) && (cursorColumn == 1 || !right.empty());
    const std::string plain = capability("sgr0");
    std::string text;
    for (int row = 1; row <= last; ++row) {
        int end = Screen::kColumns;
        while (end > 0 && isBlank(row, end)) --end;
        if (toCursor && !backUp && row == last) end = std::max(end, cursorColumn - 1);
        std::optional<Cell> pen;
        for (int column = 1; column <= end; ++column) {
            const Cell& cell = wanted_.at(row, column);
            if (!pen || pen->fg != cell.fg || (pen->bg & 7) != (cell.bg & 7)) {
                text += writer_->attributesOf(cell);
                pen = cell;
            }
            appendUtf8(text, terminalGlyph(cell.ch, unicode_));
        }
        text += plain;
        if (row < last || !toCursor) text += "\r\n";
    }
    if (backUp) text += up + "\r" + right;
    writeAll(outFd_, text);
}

void Terminal::waitForKeyAfterClose(int settleMs) {
    termios modes{};
    if (tcgetattr(inFd_, &modes) != 0) return;
    termios quiet = modes;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    quiet.c_cc[VMIN] = 1;
    quiet.c_cc[VTIME] = 0;
    tcsetattr(inFd_, TCSANOW, &quiet);
    const timespec settle{settleMs / 1000, (settleMs % 1000) * 1000000L};
    nanosleep(&settle, nullptr);
    tcflush(inFd_, TCIFLUSH);
    char byte = 0;
    while (gStopSignal == 0 && read(inFd_, &byte, 1) < 0 && errno == EINTR) {
    }
    // The rest of a key that sends several bytes.
    pollfd more{inFd_, POLLIN, 0};
    while (poll(&more, 1, kEscDelayMs) > 0 && read(inFd_, &byte, 1) > 0) {
    }
    tcsetattr(inFd_, TCSANOW, &modes);
}

}  // namespace quorvane
