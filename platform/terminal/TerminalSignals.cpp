#include "terminal/TerminalSignals.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/signalfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <utility>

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
int gStopFd = -1;   // readable while a SIGTSTP is pending
int gWakeFd = -1;   // the wake pipe and gStopFd in one
int gOutFd = -1;    // the terminal's output
int gResetFd = -1;  // where the crash handler writes gReset, -1 for nowhere
char gReset[256];
std::size_t gResetLength = 0;
// The modes found, which the crash handler puts back.
termios gFoundModes{};
bool gHaveFoundModes = false;
int gModesFd = -1;

// Every signal whose default would end the program, but SIGKILL and the
// profilers' timers (SIGPROF, SIGVTALRM), whose handlers a profiler sets: a
// stop signal ends it once the terminal is given back with the last screen, a
// crash signal (those whose default dumps core) at once, with the terminal
// only reset.
constexpr int kStopSignals[] = {SIGTERM, SIGHUP,  SIGINT,  SIGUSR1,
                                SIGUSR2, SIGALRM, SIGPOLL, SIGPWR};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS,  SIGFPE, SIGILL,  SIGABRT,
                                 SIGQUIT, SIGTRAP, SIGSYS, SIGXCPU, SIGXFSZ};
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
    if (gHaveFoundModes) setLineModes(gModesFd, TCSANOW, gFoundModes);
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

// Written before the crash handlers are installed, which alone read it.
void setCrashReset(int fd, std::string_view bytes) {
    gResetLength = std::min(bytes.size(), sizeof gReset);
    std::memcpy(gReset, bytes.data(), gResetLength);
    gResetFd = fd;
}

void rememberModes(const TerminalModes& modes) {
    gModesFd = modes.fd();
    gHaveFoundModes = modes.found().has_value();
    if (gHaveFoundModes) gFoundModes = *modes.found();
}

bool take(volatile sig_atomic_t& note) {
    if (note == 0) return false;
    note = 0;
    return true;
}

}  // namespace

TerminalSignals::TerminalSignals() {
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

TerminalSignals::~TerminalSignals() {
    stopWatching();
}

void TerminalSignals::watch(int outFd, std::string_view crashReset, const TerminalModes& modes) {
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
    gOutFd = outFd;
    setCrashReset(outFd, crashReset);
    rememberModes(modes);
    installAll(kStopSignals, onStopSignal);
    install(SIGWINCH, onTerminalSignal);
    install(SIGCONT, onTerminalSignal);
    ::signal(SIGTSTP, SIG_DFL);
    const sigset_t stop = stopSet();
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    installAll(kCrashSignals, onCrash);
}

// A stop asked for while the program had the terminal is dropped with it.
void TerminalSignals::stopWatching() {
    gResetFd = -1;
    cancelSuspend();
    const sigset_t stop = stopSet();
    pthread_sigmask(SIG_UNBLOCK, &stop, nullptr);
    for (const int signal : kTerminalSignals) ::signal(signal, SIG_DFL);
    for (const int signal : kCrashSignals) ::signal(signal, SIG_DFL);
}

void TerminalSignals::watchKeyWait(const TerminalModes& modes) {
    rememberModes(modes);
    setCrashReset(gOutFd, "\r\n");
    gResumed = 0;
    install(SIGCONT, onTerminalSignal);
    installAll(kCrashSignals, onCrash);
}

void TerminalSignals::stopWatchingKeyWait() {
    ::signal(SIGCONT, SIG_DFL);
    for (const int signal : kCrashSignals) ::signal(signal, SIG_DFL);
    gResetFd = -1;
}

int TerminalSignals::wakeFd() const {
    return gWakeFd >= 0 ? gWakeFd : gWakePipe[0];
}

void TerminalSignals::clearWake() {
    char drain[64];
    while (gWakePipe[0] >= 0 && read(gWakePipe[0], drain, sizeof drain) > 0) {
    }
}

int TerminalSignals::stopSignal() const {
    return gStopSignal;
}
void TerminalSignals::stopFor(int signal) {
    gStopSignal = signal;
}
bool TerminalSignals::resized() {
    return take(gResized);
}
bool TerminalSignals::suspendAsked() const {
    sigset_t pending;
    return sigpending(&pending) == 0 && sigismember(&pending, SIGTSTP) == 1;
}
bool TerminalSignals::resumed() {
    return take(gResumed);
}

// The pending stop takes effect as it is unblocked, unless a continue came
// since it was asked for (even one that comes just now), which the kernel
// let discard it.
bool TerminalSignals::suspendProcess() {
    const bool byTheKey = std::exchange(suspendKeyTyped_, false);
    if (!suspendAsked()) return false;
    // The suspend key stops the whole process group, as the kernel's own
    // does: under a shell script (`make run`) the interactive shell waits for
    // the script, and sees the job stop only when the script stops too.
    if (byTheKey) kill(0, SIGTSTP);
    const sigset_t stop = stopSet();
    pthread_sigmask(SIG_UNBLOCK, &stop, nullptr);
    // Here once a SIGCONT let the process go on.
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    return true;
}

void TerminalSignals::askSuspend() {
    suspendKeyTyped_ = true;
    raise(SIGTSTP);
}

void TerminalSignals::cancelSuspend() {
    suspendKeyTyped_ = false;
    const sigset_t stop = stopSet();
    const timespec now{0, 0};
    while (sigtimedwait(&stop, nullptr, &now) == SIGTSTP) {
    }
}

}  // namespace quorvane
