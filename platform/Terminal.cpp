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

namespace quorvane {

namespace {

constexpr int kMinColumns = Screen::kColumns;
constexpr int kMinRows = Screen::kRows - 1;  // row 25 holds only the hidden key line
constexpr std::string_view kEnlarge = "Please enlarge the terminal to at least 80 columns and 24 rows.";
constexpr int kEscDelayMs = 25;

// PC colour numbers to curses colours: the PC orders blue, green, red; curses red, green, blue.
constexpr std::array<short, 8> kCursesColor = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN, COLOR_CYAN,
                                               COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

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
std::string capability(const char* name, int parameter = -1) {
    char* value = tigetstr(const_cast<char*>(name));
    if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
    if (parameter >= 0) value = tiparm(value, parameter);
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

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// A glyph the terminal can show: the code page 437 glyph in a Unicode locale,
// else the byte itself when it is printable ASCII and '?' otherwise.
char32_t glyphFor(std::uint8_t byte, bool unicode) {
    if (unicode) return cp437Glyph(byte);
    return (byte >= 0x20 && byte < 0x7F) ? byte : (byte == 0 ? ' ' : '?');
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
    idlok(stdscr, FALSE);
    scrollok(stdscr, FALSE);
    leaveok(stdscr, FALSE);
    curs_set(0);
    cursorState_ = 0;
    for (const Sequence& sequence : kSequences) {
        if (key_defined(sequence.bytes) == 0) define_key(sequence.bytes, sequence.curses);
    }
    if (has_colors()) {
        start_color();
        manyColors_ = COLORS >= 16 && COLOR_PAIRS > 128;
        const int foregrounds = manyColors_ ? 16 : 8;
        for (int fg = 0; fg < foregrounds; ++fg) {
            for (int bg = 0; bg < 8; ++bg) {
                const short color = static_cast<short>(kCursesColor[fg & 7] + (fg & 8));
                init_pair(static_cast<short>(1 + fg * 8 + bg), color, kCursesColor[bg]);
            }
        }
    }
    tooSmall_ = COLS < kMinColumns || LINES < kMinRows;
    drawAll();
}

int Terminal::colorPair(int foreground, int background) {
    if (!has_colors()) return 0;
    return 1 + (manyColors_ ? foreground : (foreground & 7)) * 8 + background;
}

void Terminal::drawCell(int row, int column) {
    const Cell& cell = wanted_.at(row, column);
    const int foreground = cell.fg & 15;
    attr_t attributes = A_NORMAL;
    if (cell.fg >= 16) attributes |= A_BLINK;
    if (!manyColors_ && (foreground & 8)) attributes |= A_BOLD;
    wchar_t glyph[2] = {static_cast<wchar_t>(glyphFor(cell.ch, unicode_)), L'\0'};
    cchar_t shown;
    setcchar(&shown, glyph, attributes, static_cast<short>(colorPair(foreground, cell.bg & 7)), nullptr);
    mvwadd_wch(stdscr, row - 1, column - 1, &shown);
}

void Terminal::drawAll() {
    if (tooSmall_) {
        werase(stdscr);
        mvwaddnstr(stdscr, 0, 0, kEnlarge.data(), std::min<int>(COLS, kEnlarge.size()));
        wnoutrefresh(stdscr);
        doupdate();
        return;
    }
    const int rows = std::min(Screen::kRows, LINES);
    for (int row = 1; row <= rows; ++row) {
        for (int column = 1; column <= Screen::kColumns; ++column) drawCell(row, column);
    }
    shown_ = wanted_;
    placeCursor();
}

void Terminal::placeCursor() {
    const int row = std::min(wanted_.cursorRow(), LINES);
    const int column = std::min(wanted_.cursorColumn(), Screen::kColumns);
    wmove(stdscr, row - 1, column - 1);
    const int state = wantedCursor_ ? 1 : 0;
    if (state != cursorState_) {
        curs_set(state);
        cursorState_ = state;
    }
    wnoutrefresh(stdscr);
    doupdate();
}

void Terminal::show(const Screen& screen, bool cursorVisible) {
    if (!open_) return;
    const bool cursorChanged = cursorVisible != wantedCursor_ ||
                               screen.cursorRow() != wanted_.cursorRow() ||
                               screen.cursorColumn() != wanted_.cursorColumn();
    wanted_ = screen;
    wantedCursor_ = cursorVisible;
    if (tooSmall_) return;
    bool changed = false;
    const int rows = std::min(Screen::kRows, LINES);
    for (int row = 1; row <= rows; ++row) {
        for (int column = 1; column <= Screen::kColumns; ++column) {
            if (!(wanted_.at(row, column) == shown_.at(row, column))) {
                drawCell(row, column);
                changed = true;
            }
        }
    }
    shown_ = wanted_;
    if (changed || cursorChanged) placeCursor();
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
    tooSmall_ = COLS < kMinColumns || LINES < kMinRows;
    clearok(curscr, TRUE);
    werase(stdscr);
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

// A lone Esc is a key, and so is a key that follows it at once. An escape
// sequence that no table decoded (a key this terminal sends in some other form)
// is dropped whole, so its bytes never land in an answer.
void Terminal::takeEscape() {
    wint_t value = 0;
    int status = wget_wch(stdscr, &value);
    if (status == ERR || status == KEY_CODE_YES || (value != '[' && value != 'O')) {
        queue(Key::character(keys::kEsc));
        if (status != ERR) takeKey(status, value);
        return;
    }
    while ((status = wget_wch(stdscr, &value)) != ERR) {
        if (status != KEY_CODE_YES && value >= 0x40 && value <= 0x7E) return;
    }
}

void Terminal::close(bool toCursor) {
    if (!open_) return;
    open_ = false;
    const bool alternate = hasCapability("smcup");
    curs_set(1);
    endwin();
    if (alternate) writeLastScreen(toCursor);
    if (gHaveSavedModes) tcsetattr(inFd_, TCSANOW, &gSavedModes);
    gResetFd = -1;
    for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT}) ::signal(signal, SIG_DFL);
}

// The attributes of a cell as terminal capabilities, for the last screen,
// which is written after curses has let go of the terminal.
std::string Terminal::cellAttributes(const Cell& cell) const {
    std::string out = capability("sgr0");
    auto add = [&out](const char* name, int parameter) { out += capability(name, parameter); };
    if (!has_colors()) return out;
    const int foreground = cell.fg & 15;
    add("setaf", kCursesColor[foreground & 7] + (manyColors_ ? (foreground & 8) : 0));
    add("setab", kCursesColor[cell.bg & 7]);
    if (!manyColors_ && (foreground & 8)) add("bold", -1);
    if (cell.fg >= 16) add("blink", -1);
    return out;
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
    if (toCursor) last = std::max(last, wanted_.cursorRow());
    const std::string plain = capability("sgr0");
    std::string text;
    for (int row = 1; row <= last; ++row) {
        int end = Screen::kColumns;
        while (end > 0 && isBlank(row, end)) --end;
        if (toCursor && row == last) {
            end = std::max(end, std::min(wanted_.cursorColumn(), Screen::kColumns + 1) - 1);
        }
        std::optional<Cell> pen;
        for (int column = 1; column <= end; ++column) {
            const Cell& cell = wanted_.at(row, column);
            if (!pen || pen->fg != cell.fg || (pen->bg & 7) != (cell.bg & 7)) {
                text += cellAttributes(cell);
                pen = cell;
            }
            appendUtf8(text, glyphFor(cell.ch, unicode_));
        }
        text += plain;
        if (row < last || !toCursor) text += "\r\n";
    }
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
