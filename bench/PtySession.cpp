/*
 * Runs one program on a pseudo-terminal and measures it, feeding its output to a libvterm screen
 * that callers can search. The constructor forks the program; from then on the waiting methods all
 * go through pump, the one place that reads the master and updates the byte count, the timestamps
 * and eof_. The screen and the times therefore advance only while a caller is inside such a
 * method. The exit status is collected by reap and kept in status_, on which stop, waitExit and
 * the destructor rely. The free functions take CPU and memory figures from /proc.
 */
#include "PtySession.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "console/Utf8.hpp"

namespace bench {

namespace {

// Reads errno as it stands, so it has to be called straight after the call that failed.
[[noreturn]] void fail(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

// The same for every program measured: nothing inherited but what a terminal
// user would have, and a HOME of its own so that no personal settings apply.
std::vector<std::string> environmentFor(const std::filesystem::path& home) {
    return {"TERM=xterm-256color", "LC_ALL=C.UTF-8", "PATH=/usr/local/bin:/usr/bin:/bin",
            "HOME=" + home.string()};
}

// Gives -1 when the stat file cannot be read, as when the process is gone.
long readTicks(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return -1;
    // The command name may hold blanks and parentheses; the fields follow the last ')'.
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos) return -1;
    // Skipping two characters passes the ")" and the blank after it: in "42 (a b) S 1" the rest
    // starts at "S", which is field 3.
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    long utime = 0;
    long stime = 0;
    // Field 3 (state) comes first; utime and stime are fields 14 and 15.
    for (int number = 3; number <= 15 && fields >> field; ++number) {
        if (number == 14) utime = std::stol(field);
        if (number == 15) stime = std::stol(field);
    }
    return utime + stime;
}

// Adds up the first number of each thread's schedstat, its time on a CPU. A thread that ends
// before its file is opened adds nothing, and the sum covers only threads still listed.
std::int64_t readRunNs(pid_t pid) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = opendir(tasks.c_str());
    if (dir == nullptr) return -1;
    std::int64_t total = 0;
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        std::ifstream in(tasks + "/" + entry->d_name + "/schedstat");
        long long ns = 0;
        if (in >> ns) total += ns;
    }
    closedir(dir);
    return total;
}

}  // namespace

std::int64_t nowNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

CpuSample sampleCpu(pid_t pid) {
    CpuSample sample;
    sample.atNs = nowNs();
    sample.ticks = readTicks(pid);
    sample.runNs = readRunNs(pid);
    return sample;
}

// Ticks become seconds through the system's tick rate: at 100 ticks a second, 50 ticks over 2 s
// are 0.5 s of CPU, or 25 %. Several busy threads can take the result above 100. An interval of
// zero or less gives 0.
double cpuPercent(const CpuSample& from, const CpuSample& to) {
    const double seconds = static_cast<double>(to.atNs - from.atNs) / 1e9;
    const double used =
        static_cast<double>(to.ticks - from.ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
    return seconds > 0 ? 100.0 * used / seconds : 0.0;
}

double cpuPercentExact(const CpuSample& from, const CpuSample& to) {
    const double elapsed = static_cast<double>(to.atNs - from.atNs);
    return elapsed > 0 ? 100.0 * static_cast<double>(to.runNs - from.runNs) / elapsed : 0.0;
}

// The colon must follow the name directly, so "Pss" does not match a line such as "Pss_Anon:".
// stol skips the blanks before the number and stops at the unit.
long procKb(pid_t pid, std::string_view file, std::string_view field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + std::string(file));
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, field.size(), field) == 0 && line.size() > field.size() &&
            line[field.size()] == ':') {
            return std::stol(line.substr(field.size() + 1));
        }
    }
    return -1;
}

// Everything the child needs is built before the fork, which leaves it only chdir and execve to
// call. execve does not search PATH, so the first word of `command` must be a path, and `command`
// must not be empty. A failure in the child shows up as exit code 126 (directory) or 127
// (program), not as an exception here.
PtySession::PtySession(const std::vector<std::string>& command,
                       const std::filesystem::path& workingDirectory) {
    char homeTemplate[] = "/tmp/quorvane-bench-home-XXXXXX";
    if (mkdtemp(homeTemplate) == nullptr) fail("mkdtemp");
    home_ = homeTemplate;

    std::vector<std::string> environment = environmentFor(home_);
    std::vector<char*> argv;
    // These pointers refer to the strings in `command`; the cast only satisfies execve's
    // signature.
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);

    vterm_ = vterm_new(kRows, kColumns);
    vterm_set_utf8(vterm_, 1);
    screen_ = vterm_obtain_screen(vterm_);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);

    // The same size as the libvterm screen, so that the program lays out its output for the screen
    // that is inspected.
    winsize size{};
    size.ws_row = kRows;
    size.ws_col = kColumns;
    // Taken before the fork, so times measured from it include process creation and exec.
    startNs_ = nowNs();
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ < 0) fail("forkpty");
    if (pid_ == 0) {
        // _exit skips the exit handlers and stdio buffers the child inherited from the parent,
        // which would otherwise run or be flushed twice.
        if (chdir(workingDirectory.c_str()) != 0) _exit(126);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    // pump reads until EAGAIN; on a blocking descriptor its last read would hang.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

// A program not yet reaped is killed first, while the master is still open, because stop may pump.
// The error code keeps a failed removal of the home directory from throwing out of the destructor.
PtySession::~PtySession() {
    if (!status_) stop(SIGKILL, 1000);
    if (master_ >= 0) close(master_);
    vterm_free(vterm_);
    std::error_code ignored;
    std::filesystem::remove_all(home_, ignored);
}

std::int64_t PtySession::send(std::string_view bytes) {
    // Taken before the first write, so a delay measured from it includes the writing itself.
    const std::int64_t at = nowNs();
    while (!bytes.empty()) {
        const ssize_t done = write(master_, bytes.data(), bytes.size());
        if (done < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (done <= 0) fail("write to the terminal");
        bytes.remove_prefix(static_cast<std::size_t>(done));
    }
    return at;
}

std::size_t PtySession::pump(int timeoutMs) {
    // Once the terminal is closed there is nothing to wait for, so this just sleeps; returning at
    // once would make the callers' loops spin.
    if (eof_) {
        poll(nullptr, 0, timeoutMs);
        return 0;
    }
    pollfd wait{master_, POLLIN, 0};
    // The timeout covers only the wait for the first bytes. What is there is then drained without
    // further waiting, so pump can return well before `timeoutMs`.
    if (poll(&wait, 1, timeoutMs) <= 0) return 0;
    std::size_t got = 0;
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(master_, buffer, sizeof buffer);
        if (n > 0) {
            lastByteNs_ = nowNs();
            // Zero stands for "nothing read yet", so only the first read sets this.
            if (firstByteNs_ == 0) firstByteNs_ = lastByteNs_;
            bytes_ += static_cast<std::size_t>(n);
            got += static_cast<std::size_t>(n);
            vterm_input_write(vterm_, buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n == 0 || errno != EAGAIN) eof_ = true;  // EIO: the program closed the terminal
        break;
    }
    // Answers to the program's queries (a terminal would send them).
    char reply[256];
    std::size_t length = 0;
    while ((length = vterm_output_read(vterm_, reply, sizeof reply)) > 0) send({reply, length});
    return got;
}

// The condition is tested before any reading. If it already holds, the result is the time of an
// earlier read, or 0 when nothing has been read.
std::optional<std::int64_t> PtySession::waitFor(
    const std::function<bool(const PtySession&)>& condition, int deadlineMs) {
    const std::int64_t deadline = nowNs() + deadlineMs * 1000000LL;
    for (;;) {
        if (condition(*this)) return lastByteNs_;
        const std::int64_t left = deadline - nowNs();
        if (left <= 0) return std::nullopt;
        // The added millisecond keeps the timeout above zero: with 400000 ns left the division
        // gives 0, and pump would poll without waiting.
        pump(static_cast<int>(left / 1000000 + 1));
    }
}

// `last` starts at the time of the call, so a silent program also ends the wait after `quietMs`.
// The elapsed time is checked as well because pump can return 0 early, for instance when a signal
// interrupts poll. The deadline is tested only between pumps, so the last one may overrun it.
std::int64_t PtySession::waitQuiet(int quietMs, int deadlineMs) {
    const std::int64_t deadline = nowNs() + deadlineMs * 1000000LL;
    std::int64_t last = nowNs();
    while (nowNs() < deadline) {
        if (pump(quietMs) > 0) {
            last = lastByteNs_;
        } else if (nowNs() - last >= quietMs * 1000000LL) {
            break;
        }
    }
    return last;
}

void PtySession::pumpUntil(std::int64_t untilNs) {
    for (std::int64_t left = untilNs - nowNs(); left > 0; left = untilNs - nowNs()) {
        // Rounds up to whole milliseconds, so 1500000 ns waits 2 ms. Output makes pump return
        // early, hence the loop with a fresh remainder.
        pump(static_cast<int>((left + 999999) / 1000000));
    }
}

std::string PtySession::row(int row) const {
    std::string out;
    for (int column = 0; column < kColumns; ++column) {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen_, VTermPos{row - 1, column}, &cell);
        if (cell.chars[0] == 0) {
            out += ' ';
            continue;
        }
        // A cell can hold a base character followed by combining marks; a zero ends the list
        // unless the cell is full.
        for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i)
            quorvane::appendUtf8(out, static_cast<char32_t>(cell.chars[i]));
    }
    return out;
}

bool PtySession::contains(std::string_view text) const {
    return find(text).has_value();
}

// Searches row by row from the top and gives the first match, so text that wraps onto the next row
// is not found.
std::optional<std::pair<int, int>> PtySession::find(std::string_view text) const {
    for (int r = 1; r <= kRows; ++r) {
        const std::string line = row(r);
        const std::size_t at = line.find(text);
        if (at == std::string::npos) continue;
        // Columns count glyphs, not bytes.
        int column = 1;
        for (std::size_t i = 0; i < at; ++i) {
            // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted: for "a"
            // in "éa" the byte offset is 2, but the column is 2 counted from 1.
            if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++column;
        }
        return std::pair{r, column};
    }
    return std::nullopt;
}

std::pair<int, int> PtySession::cursor() const {
    VTermPos position{};
    vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
    return {position.row + 1, position.col + 1};
}

std::string PtySession::dump() const {
    std::string out;
    for (int r = 1; r <= kRows; ++r) {
        char label[8];
        std::snprintf(label, sizeof label, "%2d|", r);
        out += label + row(r) + "|\n";
    }
    const auto [r, c] = cursor();
    out += "cursor row " + std::to_string(r) + " col " + std::to_string(c) + "\n";
    return out;
}

// waitpid hands out a child's status only once, so it is stored and later calls answer from it
// without touching the pid again.
bool PtySession::reap(bool block) {
    if (status_) return true;
    int status = 0;
    const pid_t got = waitpid(pid_, &status, block ? 0 : WNOHANG);
    if (got == pid_) status_ = status;
    return status_.has_value();
}

// The result is the raw wait status, to be taken apart with WIFEXITED and its relatives. The
// program is checked before the deadline, so even a deadline of 0 notices one that has ended.
std::optional<int> PtySession::waitExit(int deadlineMs) {
    const std::int64_t deadline = nowNs() + deadlineMs * 1000000LL;
    while (!reap(false)) {
        if (nowNs() >= deadline) return std::nullopt;
        pump(5);  // keep reading, or a program with output still to write blocks
    }
    return status_;
}

// A program that has already ended gets no signal. After SIGKILL, which cannot be caught, the wait
// is a blocking one.
int PtySession::stop(int signal, int graceMs) {
    if (!reap(false)) {
        kill(pid_, signal);
        if (!waitExit(graceMs)) {
            kill(pid_, SIGKILL);
            reap(true);
        }
    }
    return *status_;
}

}  // namespace bench
