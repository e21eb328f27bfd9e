/*
 * Runs a program on the slave side of a new pseudo-terminal and plays the terminal for it. A
 * reader thread takes the program's bytes from the master, feeds them to libvterm under the mutex
 * and wakes the waiting callers, who judge copies of the screen. Keys and the terminal's answers
 * go the other way: libvterm encodes them under the mutex, and they are written to the master once
 * it is released. The end of the output, which the reader thread also announces, cuts screen waits
 * short and tells the wait for the exit when to reap. The child's status is collected once and
 * kept, and from then on its pid is no longer signalled.
 */
#include "PtySession.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "console/Utf8.hpp"

namespace quorvane::pty {

namespace {

// Call it straight after the failing call: errno keeps its value only until another call changes
// it.
[[noreturn]] void throwErrno(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

// Expects well-formed UTF-8. Callers also use the size of the result as a number of cells, one for
// each code point.
std::vector<uint32_t> decodeUtf8(std::string_view text) {
    std::vector<uint32_t> out;
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        int extra = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC0 ? 1 : 0;
        // The mask keeps the payload bits of the lead byte, and each further byte adds six. E2 94
        // 80 has extra 2: E2 & 0F is 2, then 94 makes it 0x94, then 80 makes it 0x2500.
        uint32_t c = extra == 0 ? byte : byte & (0x3F >> extra);
        ++i;
        for (; extra > 0 && i < text.size(); --extra, ++i) {
            c = (c << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
        }
        out.push_back(c);
    }
    return out;
}

int colourIndex(const VTermColor& colour, bool foreground) {
    // Asked first, because libvterm marks a default colour with a flag beside its type: it would
    // also pass for an indexed or a direct colour below.
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) {
        return kDefaultColour;
    }
    if (VTERM_COLOR_IS_INDEXED(&colour)) {
        return colour.indexed.idx;
    }
    return kRgbColour;
}

VTermKey vtermKey(VtKey key) {
    switch (key) {
        case VtKey::Enter:
            return VTERM_KEY_ENTER;
        case VtKey::Tab:
            return VTERM_KEY_TAB;
        case VtKey::Backspace:
            return VTERM_KEY_BACKSPACE;
        case VtKey::Escape:
            return VTERM_KEY_ESCAPE;
        case VtKey::Up:
            return VTERM_KEY_UP;
        case VtKey::Down:
            return VTERM_KEY_DOWN;
        case VtKey::Left:
            return VTERM_KEY_LEFT;
        case VtKey::Right:
            return VTERM_KEY_RIGHT;
        case VtKey::Insert:
            return VTERM_KEY_INS;
        case VtKey::Delete:
            return VTERM_KEY_DEL;
        case VtKey::Home:
            return VTERM_KEY_HOME;
        case VtKey::End:
            return VTERM_KEY_END;
        case VtKey::PageUp:
            return VTERM_KEY_PAGEUP;
        case VtKey::PageDown:
            return VTERM_KEY_PAGEDOWN;
        default:
            // Counts from F1, so F5 gives 1 + 4 = 5. This needs F1 to F12 to stay consecutive in
            // VtKey, and any new key that is not a function key to get a case above.
            return static_cast<VTermKey>(
                VTERM_KEY_FUNCTION(1 + static_cast<int>(key) - static_cast<int>(VtKey::F1)));
    }
}

// The flags a full-screen program changes and must give back, by name.
struct FlagName {
    // A pointer to member lets one table cover all four flag words of termios.
    tcflag_t termios::*field;
    tcflag_t bit;
    const char* name;
};
// CSIZE is a mask of several bits, and the comparison by name sees only whether any of them is
// set. A change from CS7 to CS8 therefore shows up only in the comparison of the whole c_cflag
// word.
constexpr FlagName kFlagNames[] = {
    {&termios::c_iflag, ICRNL, "ICRNL"},   {&termios::c_iflag, IXON, "IXON"},
    {&termios::c_iflag, INLCR, "INLCR"},   {&termios::c_iflag, IGNCR, "IGNCR"},
    {&termios::c_iflag, ISTRIP, "ISTRIP"}, {&termios::c_iflag, BRKINT, "BRKINT"},
    {&termios::c_oflag, OPOST, "OPOST"},   {&termios::c_oflag, ONLCR, "ONLCR"},
    {&termios::c_cflag, CSIZE, "CSIZE"},   {&termios::c_cflag, PARENB, "PARENB"},
    {&termios::c_lflag, ICANON, "ICANON"}, {&termios::c_lflag, ECHO, "ECHO"},
    {&termios::c_lflag, ECHOE, "ECHOE"},   {&termios::c_lflag, ECHOK, "ECHOK"},
    {&termios::c_lflag, ECHONL, "ECHONL"}, {&termios::c_lflag, ISIG, "ISIG"},
    {&termios::c_lflag, IEXTEN, "IEXTEN"}, {&termios::c_lflag, TOSTOP, "TOSTOP"},
};

constexpr std::pair<int, const char*> kControlCharNames[] = {
    {VINTR, "VINTR"}, {VQUIT, "VQUIT"}, {VERASE, "VERASE"}, {VKILL, "VKILL"}, {VEOF, "VEOF"},
    {VMIN, "VMIN"},   {VTIME, "VTIME"}, {VSTART, "VSTART"}, {VSTOP, "VSTOP"}, {VSUSP, "VSUSP"},
};

// In canonical mode VMIN and VTIME share slots with VEOF and VEOL and mean
// nothing, so they take part in the comparison only in raw mode.
bool controlCharMatters(const termios& modes, int index) {
    const bool canonical = (modes.c_lflag & ICANON) != 0;
    return !(canonical && (index == VMIN || index == VTIME));
}

}  // namespace

// The monotonic clock does not jump when the wall clock is set, so differences between two moments
// hold. 2 s and 5 ns become 2000000005.
std::int64_t nowNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

// ---------------------------------------------------------------- VtScreen

VtScreen::VtScreen(int rows, int cols)
    : rows_(rows), cols_(cols), cells_(static_cast<std::size_t>(rows * cols)) {}

const VtCell& VtScreen::at(int row, int col) const {
    if (row < 1 || row > rows_ || col < 1 || col > cols_) {
        throw std::out_of_range("cell " + std::to_string(row) + "," + std::to_string(col) +
                                " is off the screen");
    }
    // Cells lie row after row: with 80 columns, row 2 col 3 is index 1 * 80 + 2 = 82.
    return cells_[static_cast<std::size_t>((row - 1) * cols_ + (col - 1))];
}

VtCell& VtScreen::at(int row, int col) {
    // Borrows the bounds check of the const overload. Casting const away is valid because this
    // overload is called only on a screen that is not const itself.
    return const_cast<VtCell&>(std::as_const(*this).at(row, col));
}

std::string VtScreen::row(int row) const {
    return text(row, 1, cols_);
}

std::string VtScreen::text(int row, int col, int length) const {
    std::string out;
    // Stops at the right edge instead of throwing: 5 cells from col 78 of 80 give the three cells
    // 78, 79 and 80. A row off the screen or a column below 1 still throws in at().
    for (int c = col; c < col + length && c <= cols_; ++c) {
        out += at(row, c).text;
    }
    return out;
}

bool VtScreen::hasText(int row, int col, std::string_view expected) const {
    const auto cells = static_cast<int>(decodeUtf8(expected).size());
    // The bounds come first, so a position above, below or left of the screen answers false where
    // text() would throw. Text that runs over the right edge comes back shorter and so compares
    // unequal.
    return row >= 1 && row <= rows_ && col >= 1 && text(row, col, cells) == expected;
}

std::optional<Position> VtScreen::find(std::string_view needle) const {
    for (int r = 1; r <= rows_; ++r) {
        const std::string line = row(r);
        const auto at = line.find(needle);
        if (at != std::string::npos) {
            // The match is a byte offset, but a column counts cells, so the code points before it
            // are counted. If a three-byte line glyph stands before the needle, the offset is 3
            // and the column 2. Rows are searched one by one, so text that wraps onto the next row
            // is not found.
            return Position{r, 1 + static_cast<int>(decodeUtf8(line.substr(0, at)).size())};
        }
    }
    return std::nullopt;
}

bool VtScreen::rowIsBlank(int row) const {
    for (int c = 1; c <= cols_; ++c) {
        // Only the text counts: a row of blanks with a coloured background is still blank.
        if (at(row, c).text != " ") {
            return false;
        }
    }
    return true;
}

std::string VtScreen::dump() const {
    std::ostringstream out;
    out << "screen " << rows_ << "x" << cols_ << ", cursor at row " << cursor.row << " col "
        << cursor.col << (cursorVisible ? " (visible)" : " (hidden)")
        << (altScreen ? ", alternate screen" : ", normal screen") << "\n";
    out << "    " << std::string(static_cast<std::size_t>(cols_), '-') << "\n";
    for (int r = 1; r <= rows_; ++r) {
        out << (r < 10 ? " " : "") << r << " |" << row(r) << "|\n";
    }
    return out.str();
}

// ---------------------------------------------------------------- ExitStatus

ExitStatus ExitStatus::fromWait(int waitStatus) {
    if (WIFEXITED(waitStatus)) {
        return withCode(WEXITSTATUS(waitStatus));
    }
    // reapChild waits without WUNTRACED, so a child that is merely stopped is not reported, and a
    // status that is not an exit is a death by signal.
    return bySignal(WTERMSIG(waitStatus));
}

std::string ExitStatus::describe() const {
    if (exited) {
        return "exit status " + std::to_string(code);
    }
    return "killed by signal " + std::to_string(signal) + " (" + strsignal(signal) + ")";
}

void PrintTo(const ExitStatus& status, std::ostream* os) {
    *os << status.describe();
}

// ---------------------------------------------------------------- PtyModes

bool PtyModes::operator==(const PtyModes& other) const {
    // Equality is defined by the report, so a failed comparison has a difference to show, and
    // padding bytes in termios play no part.
    return differenceFrom(other).empty();
}

std::string PtyModes::differenceFrom(const PtyModes& other) const {
    std::ostringstream out;
    const termios& a = modes;
    const termios& b = other.modes;
    for (const auto& flag : kFlagNames) {
        const bool here = (a.*flag.field & flag.bit) != 0;
        const bool there = (b.*flag.field & flag.bit) != 0;
        if (here != there) {
            out << flag.name << (here ? " set" : " clear") << " (was " << (there ? "set" : "clear")
                << "); ";
        }
    }
    // The whole words catch bits that kFlagNames does not list. A named flag therefore appears
    // twice: a cleared ICANON is reported by name and again in the hexadecimal c_lflag.
    const std::pair<const char*, std::pair<tcflag_t, tcflag_t>> fields[] = {
        {"c_iflag", {a.c_iflag, b.c_iflag}},
        {"c_oflag", {a.c_oflag, b.c_oflag}},
        {"c_cflag", {a.c_cflag, b.c_cflag}},
        {"c_lflag", {a.c_lflag, b.c_lflag}},
    };
    for (const auto& [name, values] : fields) {
        // The switch back to decimal matters, because the stream keeps its base and the control
        // characters below are printed as decimal numbers.
        if (values.first != values.second) {
            out << name << " " << std::hex << values.first << " (was " << values.second << ")"
                << std::dec << "; ";
        }
    }
    for (const auto& [index, name] : kControlCharNames) {
        // A slot is left out only when it means nothing on both sides. If one side is raw, VMIN
        // and VTIME are compared.
        if ((controlCharMatters(a, index) || controlCharMatters(b, index)) &&
            a.c_cc[index] != b.c_cc[index]) {
            // int{} prints the code; a bare cc_t would go out as a character, often an unprintable
            // one.
            out << name << " " << int{a.c_cc[index]} << " (was " << int{b.c_cc[index]} << "); ";
        }
    }
    if (cfgetispeed(&a) != cfgetispeed(&b) || cfgetospeed(&a) != cfgetospeed(&b)) {
        out << "speed changed; ";
    }
    return out.str();
}

// ---------------------------------------------------------------- LaunchOptions

std::map<std::string, std::string> LaunchOptions::minimalEnvironment() {
    return {
        {"TERM", "xterm-256color"},
        {"LC_ALL", "C.UTF-8"},
        {"PATH", "/usr/local/bin:/usr/bin:/bin"},
    };
}

// ---------------------------------------------------------------- PtySession

PtySession::PtySession(LaunchOptions options) {
    termios initial{};
    winsize size{};
    // The size goes into openpty, so the program finds it right from its first query and gets no
    // SIGWINCH for it.
    size.ws_row = static_cast<unsigned short>(options.rows);
    size.ws_col = static_cast<unsigned short>(options.cols);
    int slave = -1;
    // openpty, fork and login_tty are forkpty in three steps: the modes are read
    // before the program can touch them.
    if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0) {
        throwErrno("openpty");
    }
    if (tcgetattr(master_, &initial) != 0) {
        throwErrno("tcgetattr");
    }
    modesBeforeStart_.modes = initial;
    if (pipe2(wakePipe_, O_CLOEXEC) != 0) {
        throwErrno("pipe2");
    }
    // Programs started by other sessions of this process must not inherit the master: while a copy
    // is open, closing ours in hangUp would not hang up the terminal.
    fcntl(master_, F_SETFD, FD_CLOEXEC);

    // Everything the child needs is built before the fork, because the child must not allocate
    // memory.
    std::vector<std::string> envStrings;
    for (const auto& [name, value] : options.environment) {
        envStrings.push_back(name + "=" + value);
    }
    // A second loop on purpose: the pointers lead into envStrings, and a growing vector moves its
    // strings, short ones with their characters inside. Neither list of strings may change once
    // its pointers are taken.
    std::vector<char*> envp;
    for (auto& s : envStrings) {
        envp.push_back(s.data());
    }
    envp.push_back(nullptr);
    // argv[0] is the program's path as given. execve does not search PATH, and a relative path is
    // resolved after the chdir, so from the working directory.
    std::vector<std::string> argStrings{options.program};
    argStrings.insert(argStrings.end(), options.args.begin(), options.args.end());
    std::vector<char*> argv;
    for (auto& s : argStrings) {
        argv.push_back(s.data());
    }
    argv.push_back(nullptr);
    const std::string dir = options.workingDirectory.string();

    vterm_ = vterm_new(options.rows, options.cols);
    vterm_set_utf8(vterm_, 1);
    vtermScreen_ = vterm_obtain_screen(vterm_);
    // Without this libvterm keeps no separate alternate screen, and a program's switch to it would
    // not be followed.
    vterm_screen_enable_altscreen(vtermScreen_, 1);
    // Cursor visibility and the alternate screen reach us only as properties.
    static const VTermScreenCallbacks callbacks = [] {
        // libvterm keeps the pointer to this table and does not copy it, so the table is static
        // and outlives each session.
        VTermScreenCallbacks c{};
        c.settermprop = &PtySession::onTermProp;
        return c;
    }();
    // libvterm also keeps `this` for the callback, so a session has to stay at its address.
    vterm_screen_set_callbacks(vtermScreen_, &callbacks, this);
    // libvterm wants a reset before first use. It comes after the callbacks are set, so that
    // properties set by the reset reach onTermProp too.
    vterm_screen_reset(vtermScreen_, 1);

    // No lock is needed yet, as the reader thread starts only at the end of the constructor.
    answersHeld_ = options.answersHeld;
    // Taken before the fork, so a start-up time measured from here includes the fork and the exec.
    startNs_ = nowNs();
    pid_ = fork();
    if (pid_ < 0) {
        throwErrno("fork");
    }
    // fork copies only the calling thread. A lock that another thread held at that moment, such as
    // the allocator's, would never be released in the child.
    if (pid_ == 0) {
        // Only async-signal-safe calls from here on.
        close(master_);
        // login_tty starts a new session with the slave as its controlling terminal and as
        // standard input, output and error. Status 126 means this preparation failed, 127 below
        // that the exec did.
        if (login_tty(slave) != 0 || chdir(dir.c_str()) != 0) {
            _exit(126);
        }
        const rlimit noCore{0, 0};  // a crash under test leaves no core file behind
        setrlimit(RLIMIT_CORE, &noCore);
        // The signal mask and ignored signals survive an exec, so whatever the test process had
        // blocked, or did with SIGPIPE, would otherwise carry over into the program.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        signal(SIGPIPE, SIG_DFL);
        execve(argv[0], argv.data(), envp.data());
        const char message[] = "exec failed\r\n";
        [[maybe_unused]] auto ignored = write(STDERR_FILENO, message, sizeof message - 1);
        _exit(127);
    }
    // As long as this process held the slave open, the master would never report EIO and the
    // reader would never see the end of the output.
    close(slave);
    // Comes last, because the thread uses the master, the wake pipe and libvterm, which must all
    // be set up by then.
    reader_ = std::thread([this] { readLoop(); });
}

PtySession::~PtySession() {
    // Once the child is reaped its pid may belong to another process, so only an unreaped one is
    // killed.
    if (pid_ > 0 && !exitStatus_) {
        kill(pid_, SIGKILL);
        reapChild(true);
    }
    // The order matters from here: wake the reader, join it, and only then close the descriptors
    // and free the libvterm state that it works with.
    if (wakePipe_[1] >= 0) {
        const char byte = 0;
        [[maybe_unused]] auto ignored = write(wakePipe_[1], &byte, 1);
    }
    if (reader_.joinable()) {
        reader_.join();
    }
    for (int fd : {master_, wakePipe_[0], wakePipe_[1]}) {
        if (fd >= 0) {
            close(fd);
        }
    }
    if (vterm_ != nullptr) {
        vterm_free(vterm_);
    }
}

int PtySession::onTermProp(VTermProp prop, VTermValue* value, void* user) {
    auto* self = static_cast<PtySession*>(user);
    // Runs inside libvterm calls, which after construction are made with mutex_ held, so it sets
    // the fields without locking; locking here would deadlock.
    if (prop == VTERM_PROP_CURSORVISIBLE) {
        self->cursorVisible_ = value->boolean != 0;
    } else if (prop == VTERM_PROP_ALTSCREEN) {
        self->altScreen_ = value->boolean != 0;
    }
    return 1;
}

void PtySession::readLoop() {
    char buffer[65536];
    for (;;) {
        pollfd fds[2] = {{master_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        // The byte in the pipe is never read, so the pipe stays readable and each later poll would
        // end the loop as well. Output still waiting in the master is then left unread.
        if (fds[1].revents != 0) {
            break;
        }
        // The wake pipe is quiet, so the master must be the one that is ready. The read itself
        // tells whether there are bytes or a hang-up.
        const ssize_t n = read(master_, buffer, sizeof buffer);
        if (n > 0) {
            feed(buffer, static_cast<std::size_t>(n), nowNs());
            continue;
        }
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        break;  // EIO: every process holding the slave has closed it
    }
    // Reached by each way out of the loop. Without it waitFor and waitForExit would sit out their
    // whole timeout after the last output.
    std::lock_guard lock(mutex_);
    endOfOutput_ = true;
    changed_.notify_all();
}

std::string PtySession::output() const {
    std::lock_guard lock(mutex_);
    return output_;
}

std::int64_t PtySession::firstByteNs() const {
    std::lock_guard lock(mutex_);
    return firstByteNs_;
}

std::int64_t PtySession::lastByteNs() const {
    std::lock_guard lock(mutex_);
    return lastByteNs_;
}

void PtySession::feed(const char* bytes, std::size_t length, std::int64_t readNs) {
    std::string answers;
    {
        std::lock_guard lock(mutex_);
        // 0 stands for no byte yet, so only the first read sets the moment.
        if (firstByteNs_ == 0) firstByteNs_ = readNs;
        lastByteNs_ = readNs;
        vterm_input_write(vterm_, bytes, length);
        output_.append(bytes, length);
        bytesRead_ += length;
        // A terminal answers queries (cursor position, device attributes).
        answers = takeKeyboardOutput();
        // The exchange leaves `answers` empty, so the write below sends nothing and the bytes
        // wait, in order, for releaseAnswers.
        if (answersHeld_) heldAnswers_ += std::exchange(answers, {});
        changed_.notify_all();
    }
    // Written after the lock is released: the write can block while the program reads no input,
    // and with the mutex held that would stop all who look at the screen.
    writeToProgram(answers);
}

void PtySession::holdAnswers() {
    std::lock_guard lock(mutex_);
    answersHeld_ = true;
}

void PtySession::releaseAnswers() {
    std::string answers;
    {
        std::lock_guard lock(mutex_);
        answersHeld_ = false;
        // Taken and emptied under the lock, so a second call does not send the same answers again.
        answers = std::exchange(heldAnswers_, {});
    }
    writeToProgram(answers);
}

std::string PtySession::takeKeyboardOutput() {
    std::string out;
    char buffer[256];
    // libvterm collects what it wants to send in a buffer of its own. Reading until nothing is
    // left keeps the 256 bytes here from being a limit.
    for (std::size_t n; (n = vterm_output_read(vterm_, buffer, sizeof buffer)) > 0;) {
        out.append(buffer, n);
    }
    return out;
}

void PtySession::writeToProgram(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(master_, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;  // the program has gone; its keys go nowhere
        }
        // A write may take only part of the bytes, so the loop goes on with the rest.
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void PtySession::type(std::string_view utf8Text) {
    std::string out;
    {
        std::lock_guard lock(mutex_);
        for (uint32_t c : decodeUtf8(utf8Text)) {
            vterm_keyboard_unichar(vterm_, c, VTERM_MOD_NONE);
        }
        // feed empties libvterm's buffer before it releases the mutex, so what is found here comes
        // from these keys and slips past no held answers.
        out = takeKeyboardOutput();
    }
    writeToProgram(out);
}

void PtySession::press(VtKey key, VTermModifier modifiers) {
    std::string out;
    {
        std::lock_guard lock(mutex_);
        vterm_keyboard_key(vterm_, vtermKey(key), modifiers);
        out = takeKeyboardOutput();
    }
    writeToProgram(out);
}

void PtySession::ctrl(char letter) {
    std::string out;
    {
        std::lock_guard lock(mutex_);
        vterm_keyboard_unichar(vterm_, static_cast<unsigned char>(letter), VTERM_MOD_CTRL);
        out = takeKeyboardOutput();
    }
    writeToProgram(out);
}

std::int64_t PtySession::sendRaw(std::string_view bytes) {
    // The clock is read before the write, so a response time counted from here includes the write.
    const std::int64_t at = nowNs();
    writeToProgram(bytes);
    return at;
}

std::string PtySession::encodingOf(VtKey key) {
    std::lock_guard lock(mutex_);
    // Drained first, so that the second take holds the bytes of this key alone. Whatever was
    // pending is still sent on, while the key's own bytes only go to the caller.
    const std::string pending = takeKeyboardOutput();
    vterm_keyboard_key(vterm_, vtermKey(key), VTERM_MOD_NONE);
    const std::string encoding = takeKeyboardOutput();
    if (!pending.empty()) {
        writeToProgram(pending);
    }
    return encoding;
}

void PtySession::sendSignal(int signal) {
    if (pid_ > 0 && !exitStatus_) {
        kill(pid_, signal);
    }
}

void PtySession::sendSignalToForeground(int signal) {
    const pid_t group = tcgetpgrp(master_);
    // A negative pid addresses the whole group. The check matters: with a result of -1 the call
    // would signal process 1, and with 0 this process's own group.
    if (group > 0) kill(-group, signal);
}

pid_t PtySession::foregroundGroup() const {
    return master_ >= 0 ? tcgetpgrp(master_) : -1;
}

std::string PtySession::slaveName() const {
    char name[64];
    return master_ >= 0 && ptsname_r(master_, name, sizeof name) == 0 ? name : "";
}

void PtySession::hangUp() {
    if (master_ < 0) return;
    // The reader must be gone before the close, or it would poll a descriptor number that may
    // already belong to another file.
    const char byte = 0;
    [[maybe_unused]] auto ignored = write(wakePipe_[1], &byte, 1);
    if (reader_.joinable()) reader_.join();
    close(master_);
    // Keeps the destructor from closing it again and makes a second hangUp do nothing. Keys sent
    // later meet a failing write, and writeToProgram drops them.
    master_ = -1;
    std::lock_guard lock(mutex_);
    endOfOutput_ = true;
    changed_.notify_all();
}

void PtySession::resize(int rows, int cols) {
    {
        // libvterm gets the new size first, so that what the program redraws on SIGWINCH lands on
        // a screen that already has it.
        std::lock_guard lock(mutex_);
        vterm_set_size(vterm_, rows, cols);
    }
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(cols);
    if (ioctl(master_, TIOCSWINSZ, &size) != 0) {
        throwErrno("TIOCSWINSZ");
    }
}

VtScreen PtySession::screen() const {
    std::lock_guard lock(mutex_);
    return snapshotLocked();
}

VtCell PtySession::penLocked() const {
    const VTermState* state = vterm_obtain_state(vterm_);
    // A union that each query fills anew, so its member is read out before the next query.
    VTermValue value{};
    VtCell pen;
    vterm_state_get_penattr(state, VTERM_ATTR_FOREGROUND, &value);
    pen.fg = colourIndex(value.color, true);
    vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &value);
    pen.bg = colourIndex(value.color, false);
    vterm_state_get_penattr(state, VTERM_ATTR_BOLD, &value);
    pen.bold = value.boolean != 0;
    vterm_state_get_penattr(state, VTERM_ATTR_BLINK, &value);
    pen.blink = value.boolean != 0;
    vterm_state_get_penattr(state, VTERM_ATTR_REVERSE, &value);
    pen.reverse = value.boolean != 0;
    return pen;
}

VtScreen PtySession::snapshotLocked() const {
    int rows = 0;
    int cols = 0;
    vterm_get_size(vterm_, &rows, &cols);
    VtScreen shot(rows, cols);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            VTermScreenCell cell{};
            vterm_screen_get_cell(vtermScreen_, VTermPos{r, c}, &cell);
            // libvterm counts rows and columns from 0, the snapshot from 1; the cursor below is
            // shifted likewise.
            VtCell& out = shot.at(r + 1, c + 1);
            std::string glyph;
            // A cell holds a base character and any combining ones, ended by a zero unless the
            // array is full.
            for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) {
                appendUtf8(glyph, static_cast<char32_t>(cell.chars[i]));
            }
            if (!glyph.empty()) {  // else the cell keeps its blank
                out.text = std::move(glyph);
            }
            out.fg = colourIndex(cell.fg, true);
            out.bg = colourIndex(cell.bg, false);
            out.bold = cell.attrs.bold != 0;
            out.blink = cell.attrs.blink != 0;
            out.reverse = cell.attrs.reverse != 0;
        }
    }
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &pos);
    shot.cursor = Position{pos.row + 1, pos.col + 1};
    shot.pen = penLocked();
    shot.cursorVisible = cursorVisible_;
    shot.altScreen = altScreen_;
    return shot;
}

::testing::AssertionResult PtySession::waitUntil(
    std::string_view what, const std::function<bool(const VtScreen&)>& condition,
    Duration timeout) {
    if (waitFor(condition, timeout)) {
        return ::testing::AssertionSuccess();
    }
    // waitFor has given up its lock, so the screen shown may be slightly newer than the last one
    // judged. It is copied by snapshotLocked because screen() would lock the same mutex again.
    std::unique_lock lock(mutex_);
    return ::testing::AssertionFailure()
           << "waited " << timeout.count() << " ms for " << what
           << (endOfOutput_ ? " but the program closed the terminal" : " in vain")
           << "; the screen is:\n"
           << snapshotLocked().dump();
}

::testing::AssertionResult PtySession::waitForText(int row, int col, std::string_view text,
                                                   Duration timeout) {
    std::ostringstream what;
    what << "\"" << text << "\" at row " << row << " col " << col;
    return waitUntil(
        what.str(), [&](const VtScreen& s) { return s.hasText(row, col, text); }, timeout);
}

::testing::AssertionResult PtySession::waitForContains(std::string_view text, Duration timeout) {
    std::ostringstream what;
    what << "\"" << text << "\" anywhere";
    return waitUntil(
        what.str(), [&](const VtScreen& s) { return s.contains(text); }, timeout);
}

std::optional<std::int64_t> PtySession::waitFor(
    const std::function<bool(const VtScreen&)>& condition, Duration timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::unique_lock lock(mutex_);
    for (;;) {
        // The condition runs with mutex_ held: it must judge only the screen it is given, as
        // calling screen(), output() or type() on this session would deadlock. It is tried before
        // the deadline and the end of the output are looked at, so the final screen still gets its
        // chance.
        if (condition(snapshotLocked())) {
            // If the condition held from the start, this is the moment of an earlier read, or 0
            // when nothing has come yet; the optional still counts as success.
            return lastByteNs_;
        }
        if (endOfOutput_ || std::chrono::steady_clock::now() >= deadline) {
            return std::nullopt;
        }
        // Woken by every output of the program; the timeout only bounds the wait.
        changed_.wait_until(lock, deadline);
    }
}

std::int64_t PtySession::waitQuiet(Duration quiet, Duration timeout) {
    const std::int64_t called = nowNs();
    const std::int64_t quietNs = std::chrono::nanoseconds(quiet).count();
    const std::int64_t deadline = called + std::chrono::nanoseconds(timeout).count();
    std::unique_lock lock(mutex_);
    for (;;) {
        // Quiet for the whole span after the call, whatever came before it.
        const std::int64_t quietSince = std::max(lastByteNs_, called);
        const std::int64_t now = nowNs();
        if (endOfOutput_ || now - quietSince >= quietNs || now >= deadline) {
            break;
        }
        // Both moments lie after `now`, or the loop would have ended, so the span is positive. The
        // smaller one keeps the wait within the deadline.
        changed_.wait_for(lock,
                          std::chrono::nanoseconds(std::min(quietSince + quietNs, deadline) - now));
    }
    return lastByteNs_ != 0 ? lastByteNs_ : called;
}

bool PtySession::reapChild(bool block) {
    // A child can be waited for only once, so later calls answer from the kept status.
    if (exitStatus_) {
        return true;
    }
    int status = 0;
    pid_t r;
    do {
        r = waitpid(pid_, &status, block ? 0 : WNOHANG);
    } while (r < 0 && errno == EINTR);
    // With WNOHANG a result of 0 means the child is still running, and the answer is false.
    if (r == pid_) {
        exitStatus_ = ExitStatus::fromWait(status);
        return true;
    }
    return false;
}

bool PtySession::hasExited() {
    return reapChild(false);
}

void PtySession::stop(int signal, Duration grace) {
    if (hasExited()) return;
    sendSignal(signal);
    if (!waitForExit(grace)) {
        // Reached only with the child unreaped, so the pid is still its own. SIGKILL cannot be
        // caught, hence the wait without a limit.
        kill(pid_, SIGKILL);
        reapChild(true);
    }
}

std::optional<ExitStatus> PtySession::waitForExit(Duration timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The end of the output (EIO on the master) comes when the program and all
    // its children have closed the terminal; wait for that, then reap.
    {
        std::unique_lock lock(mutex_);
        changed_.wait_until(lock, deadline, [this] { return endOfOutput_; });
    }
    // Tried at least once even when the deadline has passed: a program that has ended while a
    // child of its own still holds the terminal is reported with its status, not as a timeout.
    while (!reapChild(false)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return std::nullopt;
        }
        // A child that closed its terminal but has not yet exited: a short poll.
        std::this_thread::sleep_for(5ms);
    }
    std::unique_lock lock(mutex_);
    changed_.wait_until(lock, deadline, [this] { return endOfOutput_; });
    return exitStatus_;
}

::testing::AssertionResult PtySession::expectExit(const ExitStatus& expected, Duration timeout) {
    const auto status = waitForExit(timeout);
    if (!status) {
        return ::testing::AssertionFailure()
               << "the program did not end within " << timeout.count() << " ms; the screen is:\n"
               << screen().dump();
    }
    if (!(*status == expected)) {
        return ::testing::AssertionFailure()
               << "the program ended with " << status->describe() << ", expected "
               << expected.describe() << "; the screen is:\n"
               << screen().dump();
    }
    return ::testing::AssertionSuccess();
}

PtyModes PtySession::modesNow() const {
    PtyModes now;
    // Goes through the master, which this session keeps open after the program has ended, so the
    // modes it left behind can be compared with those before its start. After hangUp there is no
    // descriptor and this throws.
    if (tcgetattr(master_, &now.modes) != 0) {
        throwErrno("tcgetattr");
    }
    return now;
}

}  // namespace quorvane::pty
