#include "terminal/TerminalModes.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/signalfd.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace quorvane {

namespace {

// Shared with the signal handlers, so plain globals of async-signal-safe kinds.
// The stop's note is also read where its handler may have run on another
// thread (the key wait after the end): a lock-free atomic, safe in both.
std::atomic<int> gStopSignal = 0;
static_assert(std::atomic<int>::is_always_lock_free);
volatile sig_atomic_t gResized = 0;
volatile sig_atomic_t gResumed = 0;
int gWakePipe[2] = {-1, -1};
int gStopFd = -1;  // readable while a SIGTSTP is pending
int gWakeFd = -1;  // the wake pipe and gStopFd in one
int gResetFd = -1;
char gReset[256];
std::size_t gResetLength = 0;
termios gFoundModes{};
bool gHaveFoundModes = false;
int gModesFd = -1;

constexpr int kStopSignals[] = {SIGTERM, SIGHUP, SIGINT};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT};
constexpr int kTerminalSignals[] = {SIGWINCH, SIGTSTP, SIGCONT};
// SIGTSTP has no handler: it stays blocked, and pending it is the request to
// stop. The kernel keeps only the later of a stop and a continue pending (a
// continue discards a pending stop), and unblocked with its default action
// the stop takes effect at once, so the later of the two always wins; the
// order in which handlers run could not tell that (under ThreadSanitizer,
// which defers handlers, a continue's may run before an earlier stop's).
sigset_t stopSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTSTP);
    return set;
}

// Sets the modes, again after a signal interrupted the call (TCSADRAIN waits
// for the output to drain, and a signal may come meanwhile).
bool setModes(int fd, int when, const termios& modes) {
    while (tcsetattr(fd, when, &modes) != 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

void wake() {
    if (gWakePipe[1] >= 0) {
        const char byte = 0;
        [[maybe_unused]] const auto ignored = write(gWakePipe[1], &byte, 1);
    }
}

void onStopSignal(int signal) {
    const int saved = errno;
    gStopSignal = signal;
    wake();
    errno = saved;
}

void onTerminalSignal(int signal) {
    const int saved = errno;
    if (signal == SIGWINCH) gResized = 1;
    if (signal == SIGCONT) gResumed = 1;
    wake();
    errno = saved;
}

void onCrash(int signal) {
    if (gResetFd >= 0) {
        [[maybe_unused]] const auto ignored = write(gResetFd, gReset, gResetLength);
    }
    if (gHaveFoundModes) setModes(gModesFd, TCSANOW, gFoundModes);
    ::signal(signal, SIG_DFL);
    raise(signal);
}

void install(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // The terminal's handlers do not interrupt one another.
    for (const int blocked : kTerminalSignals) sigaddset(&action.sa_mask, blocked);
    action.sa_flags = 0;  // no SA_RESTART: a wait must wake for the note
    sigaction(signal, &action, nullptr);
}

template <std::size_t N>
void installAll(const int (&signals)[N], void (*handler)(int)) {
    for (const int signal : signals) install(signal, handler);
}

// What /proc says of a process: its parent, group and session.
struct ProcessStat {
    pid_t parent = 0;
    pid_t group = 0;
    pid_t session = 0;
};

std::optional<ProcessStat> processStat(pid_t pid) {
    if (pid <= 0) return std::nullopt;
    char path[32];
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    char text[512];
    const ssize_t length = read(fd, text, sizeof text - 1);
    ::close(fd);
    if (length <= 0) return std::nullopt;
    text[length] = '\0';
    // The name in parentheses may hold anything, so the fields count from its end.
    const char* after = std::strrchr(text, ')');
    ProcessStat stat;
    int parent = 0;
    int group = 0;
    int session = 0;
    if (after == nullptr || std::sscanf(after + 1, " %*c %d %d %d", &parent, &group, &session) != 3)
        return std::nullopt;
    stat.parent = parent;
    stat.group = group;
    stat.session = session;
    return stat;
}

bool take(volatile sig_atomic_t& note) {
    if (note == 0) return false;
    note = 0;
    return true;
}

}  // namespace

TerminalModes::TerminalModes(int fd) : fd_(fd) {
    gModesFd = fd;
    gHaveFoundModes = tcgetattr(fd, &gFoundModes) == 0;
    if (pipe2(gWakePipe, O_CLOEXEC | O_NONBLOCK) != 0) gWakePipe[0] = gWakePipe[1] = -1;
    const sigset_t stop = stopSet();
    gStopFd = signalfd(-1, &stop, SFD_NONBLOCK | SFD_CLOEXEC);
    gWakeFd = epoll_create1(EPOLL_CLOEXEC);
    for (const int fd : {gWakePipe[0], gStopFd}) {
        epoll_event readable{};
        readable.events = EPOLLIN;
        readable.data.fd = fd;
        if (fd >= 0 && gWakeFd >= 0) epoll_ctl(gWakeFd, EPOLL_CTL_ADD, fd, &readable);
    }
}

TerminalModes::~TerminalModes() {
    stopWatching();
    restore();
}

void TerminalModes::setRaw() {
    if (!gHaveFoundModes) return;
    termios raw = gFoundModes;
    raw.c_iflag &=
        ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    setModes(fd_, TCSADRAIN, raw);
}

bool TerminalModes::restore() {
    return !gHaveFoundModes || setModes(fd_, TCSADRAIN, gFoundModes);
}

std::optional<unsigned char> TerminalModes::suspendCharacter() const {
    if (!gHaveFoundModes || (gFoundModes.c_lflag & ISIG) == 0) return std::nullopt;
    const cc_t character = gFoundModes.c_cc[VSUSP];
    if (character == _POSIX_VDISABLE) return std::nullopt;
    return character;
}

// The kernel's own rule for a stop from the terminal: a process group none
// of whose members has its parent in another group of the same session (an
// orphaned group) has no shell that could continue it, so the stop is
// dropped. Every member counts: under `make run` the quiz's parent is a
// shell in its own group, and make's parent the user's shell.
bool TerminalModes::canStop() const {
    const pid_t group = getpgrp();
    const pid_t session = getsid(0);
    DIR* processes = opendir("/proc");
    if (processes == nullptr) return true;
    bool held = false;
    while (const dirent* entry = readdir(processes)) {
        const auto member = processStat(std::atoi(entry->d_name));
        if (!member || member->group != group) continue;
        const auto parent = processStat(member->parent);
        if (parent && parent->group != group && parent->session == session) {
            held = true;
            break;
        }
    }
    closedir(processes);
    return held;
}

void TerminalModes::watchSignals(int outFd, std::string_view crashReset) {
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
    // Older ThreadSanitizer runtimes (clang 14's among them) set up a
    // thread's signal state at its first blocking call without guarding
    // against a signal meanwhile: one that comes then is lost for good (a
    // resize just as the first wait for a key began was never seen). A
    // blocking call that returns at once, before any handler is installed,
    // does that set-up while no signal can be caught.
    poll(nullptr, 0, 0);
#endif
#endif
    gResetLength = std::min(crashReset.size(), sizeof gReset);
    std::memcpy(gReset, crashReset.data(), gResetLength);
    gResetFd = outFd;
    installAll(kStopSignals, onStopSignal);
    install(SIGWINCH, onTerminalSignal);
    install(SIGCONT, onTerminalSignal);
    ::signal(SIGTSTP, SIG_DFL);
    const sigset_t stop = stopSet();
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    installAll(kCrashSignals, onCrash);
}

// A stop asked for while the program had the terminal is dropped with it.
void TerminalModes::stopWatching() {
    gResetFd = -1;
    cancelSuspend();
    const sigset_t stop = stopSet();
    pthread_sigmask(SIG_UNBLOCK, &stop, nullptr);
    for (const int signal : kTerminalSignals) ::signal(signal, SIG_DFL);
    for (const int signal : kCrashSignals) ::signal(signal, SIG_DFL);
}

int TerminalModes::wakeFd() const {
    return gWakeFd >= 0 ? gWakeFd : gWakePipe[0];
}

void TerminalModes::clearWake() {
    char drain[64];
    while (gWakePipe[0] >= 0 && read(gWakePipe[0], drain, sizeof drain) > 0) {
    }
}

int TerminalModes::stopSignal() const {
    return gStopSignal;
}
void TerminalModes::stopFor(int signal) {
    gStopSignal = signal;
}
bool TerminalModes::resized() {
    return take(gResized);
}
bool TerminalModes::suspendAsked() const {
    sigset_t pending;
    return sigpending(&pending) == 0 && sigismember(&pending, SIGTSTP) == 1;
}
bool TerminalModes::resumed() {
    return take(gResumed);
}

// The pending stop takes effect as it is unblocked, unless a continue came
// since it was asked for (even one that comes just now), which the kernel
// let discard it.
bool TerminalModes::suspendProcess() {
    if (!suspendAsked()) return false;
    const sigset_t stop = stopSet();
    pthread_sigmask(SIG_UNBLOCK, &stop, nullptr);
    // Here once a SIGCONT let the process go on.
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    return true;
}

void TerminalModes::askSuspend() {
    raise(SIGTSTP);
}

void TerminalModes::cancelSuspend() {
    const sigset_t stop = stopSet();
    const timespec now{0, 0};
    while (sigtimedwait(&stop, nullptr, &now) == SIGTSTP) {
    }
}

void TerminalModes::waitForOneKey(int settleMs, int escapeDelayMs) {
    if (!gHaveFoundModes) return;
    termios quiet = gFoundModes;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    // Ctrl-C and Ctrl-\ are keys like any other here, not SIGINT or SIGQUIT
    // (which would end the program as those signals, or with a core).
    quiet.c_cc[VINTR] = _POSIX_VDISABLE;
    quiet.c_cc[VQUIT] = _POSIX_VDISABLE;
    quiet.c_cc[VMIN] = 1;
    quiet.c_cc[VTIME] = 0;
    // A crash signal or SIGQUIT from outside meanwhile puts the modes found
    // back as it ends the program (the screen is the shell's again already:
    // no bytes for it).
    installAll(kCrashSignals, onCrash);
    setModes(fd_, TCSANOW, quiet);
    // The suspend key works here as the kernel's own (the signal keys are
    // on); the shell that continues the program has put its own modes on
    // the terminal, so each continue sets these again.
    gResumed = 0;
    install(SIGCONT, onTerminalSignal);
    const timespec settle{settleMs / 1000, (settleMs % 1000) * 1000000L};
    nanosleep(&settle, nullptr);
    tcflush(fd_, TCIFLUSH);
    // A stop signal ends the wait as a key would. Its note alone cannot: one
    // that comes after the look at it and before a blocking read (or is
    // handled on another thread) would leave the read waiting for a key; the
    // wake pipe stays readable until looked at.
    char byte = 0;
    pollfd waits[2] = {{fd_, POLLIN, 0}, {gWakePipe[0], POLLIN, 0}};
    while (gStopSignal == 0) {
        const int ready = poll(waits, gWakePipe[0] >= 0 ? 2 : 1, -1);
        const int error = errno;
        if (take(gResumed)) setModes(fd_, TCSANOW, quiet);
        if (ready < 0) {
            if (error == EINTR) continue;
            break;
        }
        if (waits[0].revents != 0) {
            // A key, or the terminal gone (the read then ends at once).
            [[maybe_unused]] const auto ignored = read(fd_, &byte, 1);
            break;
        }
        clearWake();
    }
    // The rest of a key that sends several bytes.
    pollfd more{fd_, POLLIN, 0};
    while (poll(&more, 1, escapeDelayMs) > 0 && read(fd_, &byte, 1) > 0) {
    }
    ::signal(SIGCONT, SIG_DFL);
    restore();
    for (const int signal : kCrashSignals) ::signal(signal, SIG_DFL);
}

}  // namespace quorvane
