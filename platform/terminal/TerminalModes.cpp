#include "terminal/TerminalModes.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace quorvane {

namespace {

// Shared with the signal handlers, so plain globals of async-signal-safe kinds.
volatile sig_atomic_t gStopSignal = 0;
volatile sig_atomic_t gResized = 0;
volatile sig_atomic_t gSuspend = 0;
volatile sig_atomic_t gResumed = 0;
int gWakePipe[2] = {-1, -1};
int gResetFd = -1;
char gReset[256];
std::size_t gResetLength = 0;
termios gFoundModes{};
bool gHaveFoundModes = false;
int gModesFd = -1;

constexpr int kStopSignals[] = {SIGTERM, SIGHUP, SIGINT};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT};
constexpr int kTerminalSignals[] = {SIGWINCH, SIGTSTP, SIGCONT};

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
    if (signal == SIGTSTP) gSuspend = 1;
    if (signal == SIGCONT) gResumed = 1;
    wake();
    errno = saved;
}

void onCrash(int signal) {
    if (gResetFd >= 0) {
        [[maybe_unused]] const auto ignored = write(gResetFd, gReset, gResetLength);
    }
    if (gHaveFoundModes) tcsetattr(gModesFd, TCSANOW, &gFoundModes);
    ::signal(signal, SIG_DFL);
    raise(signal);
}

void install(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a wait must wake for the note
    sigaction(signal, &action, nullptr);
}

template <std::size_t N>
void installAll(const int (&signals)[N], void (*handler)(int)) {
    for (const int signal : signals) install(signal, handler);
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
    tcsetattr(fd_, TCSADRAIN, &raw);
}

void TerminalModes::restore() {
    if (gHaveFoundModes) tcsetattr(fd_, TCSADRAIN, &gFoundModes);
}

void TerminalModes::watchSignals(int outFd, std::string_view crashReset) {
    gResetLength = std::min(crashReset.size(), sizeof gReset);
    std::memcpy(gReset, crashReset.data(), gResetLength);
    gResetFd = outFd;
    installAll(kStopSignals, onStopSignal);
    installAll(kTerminalSignals, onTerminalSignal);
    installAll(kCrashSignals, onCrash);
}

void TerminalModes::stopWatching() {
    gResetFd = -1;
    for (const int signal : kTerminalSignals) ::signal(signal, SIG_DFL);
    for (const int signal : kCrashSignals) ::signal(signal, SIG_DFL);
}

int TerminalModes::wakeFd() const {
    return gWakePipe[0];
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
bool TerminalModes::suspendAsked() {
    return take(gSuspend);
}
bool TerminalModes::resumed() {
    return take(gResumed);
}

void TerminalModes::suspendProcess() {
    ::signal(SIGTSTP, SIG_DFL);
    raise(SIGTSTP);
    // Here once a SIGCONT let the process go on.
    install(SIGTSTP, onTerminalSignal);
}

void TerminalModes::waitForOneKey(int settleMs, int escapeDelayMs) {
    if (!gHaveFoundModes) return;
    termios quiet = gFoundModes;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    quiet.c_cc[VMIN] = 1;
    quiet.c_cc[VTIME] = 0;
    tcsetattr(fd_, TCSANOW, &quiet);
    const timespec settle{settleMs / 1000, (settleMs % 1000) * 1000000L};
    nanosleep(&settle, nullptr);
    tcflush(fd_, TCIFLUSH);
    char byte = 0;
    while (gStopSignal == 0 && read(fd_, &byte, 1) < 0 && errno == EINTR) {
    }
    // The rest of a key that sends several bytes.
    pollfd more{fd_, POLLIN, 0};
    while (poll(&more, 1, escapeDelayMs) > 0 && read(fd_, &byte, 1) > 0) {
    }
    restore();
}

}  // namespace quorvane
