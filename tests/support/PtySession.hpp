// A program in a pseudo-terminal whose output is read back through libvterm,
// keys typed as a real terminal would send them, screen conditions awaited
// with a deadline, and every byte counted and timed: the driver of the
// end-to-end tests and of the benchmark.
#pragma once

#include <gtest/gtest.h>
#include <termios.h>
#include <vterm.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace quorvane::pty {

using namespace std::chrono_literals;
using Duration = std::chrono::milliseconds;

// Nanoseconds on the monotonic clock: the moments the driver tells.
std::int64_t nowNs();

// Deadline of a wait for a screen; generous, because the tests run in parallel
// on a busy machine and only a broken program ever uses it up.
inline constexpr Duration kScreenTimeout = 20s;

inline constexpr int kDefaultColour = -1;  // the terminal's default colour
inline constexpr int kRgbColour = -2;      // a direct colour, not from the palette

// One character cell as the terminal shows it. Colours are palette indexes
// (0-255) or one of the two constants above.
struct VtCell {
    std::string text = " ";  // UTF-8; a blank cell reads as one blank
    int fg = kDefaultColour;
    int bg = kDefaultColour;
    bool bold = false;
    bool blink = false;
    bool reverse = false;
};

// Positions count from 1, like the program's own rows and columns.
struct Position {
    int row = 1;
    int col = 1;
    bool operator==(const Position&) const = default;
};
inline void PrintTo(const Position& p, std::ostream* os) {
    *os << "row " << p.row << " col " << p.col;
}

// A copy of the terminal's visible state at one moment: a plain value, so a
// test can inspect it at leisure while the program goes on.
class VtScreen {
  public:
    VtScreen(int rows, int cols);

    int rows() const { return rows_; }
    int cols() const { return cols_; }
    const VtCell& at(int row, int col) const;
    VtCell& at(int row, int col);

    // The whole row as UTF-8 text, every cell included (80 cells, 80 glyphs).
    std::string row(int row) const;
    // `length` cells from (row, col).
    std::string text(int row, int col, int length) const;
    // Whether `expected` starts at (row, col).
    bool hasText(int row, int col, std::string_view expected) const;
    // The first position where `needle` starts, if any.
    std::optional<Position> find(std::string_view needle) const;
    bool contains(std::string_view needle) const { return find(needle).has_value(); }
    bool rowIsBlank(int row) const;

    Position cursor;
    VtCell pen;  // colours and attributes that text written now would get
    bool cursorVisible = true;
    bool altScreen = false;

    // The screen as numbered rows with the cursor and modes, for failure messages.
    std::string dump() const;

  private:
    int rows_;
    int cols_;
    std::vector<VtCell> cells_;
};

// How a child ended.
struct ExitStatus {
    bool exited = false;  // by exit(); else killed by `signal`
    int code = 0;
    int signal = 0;

    static ExitStatus withCode(int code) { return {true, code, 0}; }
    static ExitStatus bySignal(int signal) { return {false, 0, signal}; }
    static ExitStatus fromWait(int waitStatus);
    bool operator==(const ExitStatus&) const = default;
    std::string describe() const;
};
void PrintTo(const ExitStatus& status, std::ostream* os);

// The pseudo-terminal's line discipline settings, compared field by field.
struct PtyModes {
    termios modes{};

    bool operator==(const PtyModes& other) const;
    // Which flags and control characters differ from `other`, in words.
    std::string differenceFrom(const PtyModes& other) const;
};

// Keys that are not plain characters, as a terminal keyboard sends them.
enum class VtKey {
    Enter,
    Tab,
    Backspace,
    Escape,
    Up,
    Down,
    Left,
    Right,
    Insert,
    Delete,
    Home,
    End,
    PageUp,
    PageDown,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
};

struct LaunchOptions {
    std::string program;
    std::vector<std::string> args;  // after argv[0]
    std::map<std::string, std::string> environment = minimalEnvironment();
    std::filesystem::path workingDirectory = std::filesystem::current_path();
    int rows = 25;
    int cols = 80;
    // The terminal's answers to the program's questions held back from the
    // start, as over a slow link, until PtySession::releaseAnswers.
    bool answersHeld = false;

    // TERM=xterm-256color, a UTF-8 locale and a PATH; nothing inherited.
    static std::map<std::string, std::string> minimalEnvironment();
};

// A program running in a pseudo-terminal of its own, with libvterm as the
// terminal. A reader thread drains the master all the time (a child whose
// output is not read blocks), so the screen is always up to date, and stamps
// each read with the moment it returned, so that a time measured is that of
// the bytes, not of the thread that looks at them.
class PtySession {
  public:
    explicit PtySession(LaunchOptions options);
    ~PtySession();
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    pid_t pid() const { return pid_; }

    // Keys go through libvterm's keyboard, so they follow the modes the program
    // set (cursor-key application mode and the like), then to the program.
    void type(std::string_view utf8Text);
    void press(VtKey key, VTermModifier modifiers = VTERM_MOD_NONE);
    void ctrl(char letter);  // ctrl('c') sends code 3
    // Sends the bytes as they stand; returns the moment they were written.
    std::int64_t sendRaw(std::string_view bytes);
    // What the keyboard would send for `key` right now, without sending it.
    std::string encodingOf(VtKey key);
    // The terminal's answers to the program's questions (where the cursor
    // is, and the like), held back from now on, as over a slow link.
    void holdAnswers();
    // Sends the answers held back; from now on they go at once again.
    void releaseAnswers();

    void sendSignal(int signal);
    // To the terminal's foreground process group, as the terminal's own
    // suspend key would (for a program that a job-control shell started).
    void sendSignalToForeground(int signal);
    // Sets the window size; the kernel tells the program with SIGWINCH.
    void resize(int rows, int cols);
    // The terminal's foreground process group, as the kernel has it.
    pid_t foregroundGroup() const;
    // The path of the terminal's slave side, for a program to open.
    std::string slaveName() const;
    // Closes the terminal as closing its window does: the reader stops and the
    // master side is closed. Only the session leader of the terminal gets a
    // SIGHUP from it; the screen keeps what was shown last.
    void hangUp();

    VtScreen screen() const;
    std::size_t bytesRead() const { return bytesRead_.load(); }
    // Every byte the program sent so far, as sent.
    std::string output() const;

    // Moments (nowNs): just before the program started, and the reads of its
    // first and of its latest bytes (0 while none came).
    std::int64_t startNs() const { return startNs_; }
    std::int64_t firstByteNs() const;
    std::int64_t lastByteNs() const;

    // Polls (on every output of the program, never by sleeping) until
    // `condition` holds for the screen; on timeout the result names `what` and
    // shows the last screen.
    ::testing::AssertionResult waitUntil(std::string_view what,
                                         const std::function<bool(const VtScreen&)>& condition,
                                         Duration timeout = kScreenTimeout);
    ::testing::AssertionResult waitForText(int row, int col, std::string_view text,
                                           Duration timeout = kScreenTimeout);
    ::testing::AssertionResult waitForContains(std::string_view text,
                                               Duration timeout = kScreenTimeout);
    // The same wait for measurements: the moment of the read after which
    // `condition` held, or nothing at the deadline or the end of the output.
    std::optional<std::int64_t> waitFor(const std::function<bool(const VtScreen&)>& condition,
                                        Duration timeout = kScreenTimeout);
    // Waits until nothing has arrived for `quiet`, at most `timeout`; returns
    // the moment of the last byte read (of the call when none came yet).
    std::int64_t waitQuiet(Duration quiet, Duration timeout = kScreenTimeout);

    // Waits for the program to end and for its last output to be read.
    std::optional<ExitStatus> waitForExit(Duration timeout);
    ::testing::AssertionResult expectExit(const ExitStatus& expected, Duration timeout);
    bool hasExited();
    // Ends the program: `signal` first, SIGKILL if it has not ended after `grace`.
    void stop(int signal, Duration grace);

    // The line discipline's modes, read on the master side: before the start of
    // the program, and now.
    const PtyModes& modesBeforeStart() const { return modesBeforeStart_; }
    PtyModes modesNow() const;

  private:
    void readLoop();
    void feed(const char* bytes, std::size_t length, std::int64_t readNs);
    void flushKeyboard();  // with mutex_ held: sends what libvterm's keyboard produced
    void writeToProgram(std::string_view bytes);
    std::string takeKeyboardOutput();  // with mutex_ held
    VtScreen snapshotLocked() const;
    VtCell penLocked() const;
    bool reapChild(bool block);

    static int onTermProp(VTermProp prop, VTermValue* value, void* user);

    int master_ = -1;
    int wakePipe_[2] = {-1, -1};
    pid_t pid_ = -1;
    std::int64_t startNs_ = 0;
    std::optional<ExitStatus> exitStatus_;
    PtyModes modesBeforeStart_;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    VTerm* vterm_ = nullptr;
    VTermScreen* vtermScreen_ = nullptr;
    bool cursorVisible_ = true;
    bool altScreen_ = false;
    bool endOfOutput_ = false;
    bool answersHeld_ = false;
    std::string heldAnswers_;
    std::string output_;
    std::int64_t firstByteNs_ = 0;
    std::int64_t lastByteNs_ = 0;
    std::atomic<std::size_t> bytesRead_{0};
    std::thread reader_;
};

}  // namespace quorvane::pty
