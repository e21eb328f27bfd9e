#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "terminal/TerminalInput.hpp"
#include "terminal/TerminalModes.hpp"
#include "terminal/TerminalSignals.hpp"

namespace quorvane {
namespace {

using namespace std::chrono_literals;

// A signal arrives between any two steps of the program, also between a call
// that failed and the look at its errno: its handler must leave errno alone,
// also when its own write to the full wake pipe fails. In a child process,
// since the stop signals leave their note behind for good.
int errnoChangedBySignals() {
    TerminalModes modes(-1);
    TerminalSignals signals;
    signals.watch(-1, "", modes);
    // Past the wake pipe's capacity, so that the handler's own write fails.
    for (int i = 0; i < 70000; ++i) raise(SIGWINCH);
    constexpr int kSignals[] = {SIGWINCH, SIGTSTP, SIGCONT, SIGTERM, SIGHUP, SIGINT};
    int changed = 0;
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
        errno = EDOM;
        raise(kSignals[i]);
        if (errno != EDOM) changed |= 1 << i;
    }
    return changed;
}

TEST(TerminalModesSignals, AHandlerLeavesErrnoAsItFoundIt) {
    EXPECT_EXIT(std::_Exit(errnoChangedBySignals()), ::testing::ExitedWithCode(0), "")
        << "bit i of the exit code: the i-th signal (WINCH, TSTP, CONT, TERM, HUP, INT) changed "
           "errno";
}

// A child of its own process group (so that a stop is not dropped as for an
// orphaned group) that watches the signals and ends with what `body` returns;
// the parent sees it end or stop.
pid_t forkWatchingChild(const std::function<int(TerminalSignals&)>& body) {
    const pid_t child = fork();
    if (child == 0) {
        setpgid(0, 0);
        TerminalModes modes(-1);
        TerminalSignals signals;
        signals.watch(-1, "", modes);
        std::_Exit(body(signals));
    }
    return child;
}

// A stop asked for, then a continue that comes as the program is about to
// stop itself, with the terminal's signals blocked: the continue is the
// later, so the program goes on. Raising the stop regardless would discard
// the pending continue and leave it stopped for good.
TEST(TerminalModesSignals, AContinueJustBeforeTheStopIsRaisedCancelsIt) {
    const pid_t child = forkWatchingChild([](TerminalSignals& signals) {
        signals.askSuspend();
        sigset_t continueOnly;
        sigemptyset(&continueOnly);
        sigaddset(&continueOnly, SIGCONT);
        pthread_sigmask(SIG_BLOCK, &continueOnly, nullptr);
        raise(SIGCONT);  // pending until the stop is decided
        return signals.suspendProcess() ? 1 : 0;
    });
    ASSERT_GE(child, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
    if (WIFSTOPPED(status)) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        FAIL() << "stopped after the last continue";
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

// Stops and continues that came while the program was busy, in that order:
// the later of the two decides whether the suspend stops the process, also
// where their handlers would have run in another order.
struct SignalOrder {
    const char* name;
    std::vector<int> signals;  // 0: the suspend key
    bool stops;
};

class TerminalModesSuspend : public ::testing::TestWithParam<SignalOrder> {};

TEST_P(TerminalModesSuspend, TheLaterOfAStopAndAContinueDecides) {
    const pid_t child = forkWatchingChild([](TerminalSignals& signals) {
        for (const int signal : GetParam().signals) {
            if (signal == 0) {
                signals.askSuspend();
            } else {
                kill(getpid(), signal);
            }
        }
        const bool asked = signals.suspendAsked();
        signals.suspendProcess();
        return asked ? 1 : 0;
    });
    ASSERT_GE(child, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
    const bool stopped = WIFSTOPPED(status);
    if (stopped) {
        kill(child, SIGCONT);
        ASSERT_EQ(waitpid(child, &status, 0), child);
    }
    EXPECT_EQ(stopped, GetParam().stops);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == (GetParam().stops ? 1 : 0))
        << "status " << status;
}

INSTANTIATE_TEST_SUITE_P(
    Orders, TerminalModesSuspend,
    ::testing::Values(SignalOrder{"Stop", {SIGTSTP}, true},
                      SignalOrder{"StopThenContinue", {SIGTSTP, SIGCONT}, false},
                      SignalOrder{"ContinueThenStop", {SIGCONT, SIGTSTP}, true},
                      SignalOrder{"KeyThenContinue", {0, SIGCONT}, false},
                      SignalOrder{"StopContinueStop", {SIGTSTP, SIGCONT, SIGTSTP}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A pseudo-terminal whose slave side the modes work on.
class PseudoTerminal : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0); }
    void TearDown() override {
        close(master_);
        close(slave_);
    }
    void typeKey(char key) { ASSERT_EQ(write(master_, &key, 1), 1); }
    // The kernel hands typed bytes to the slave side a moment later.
    bool arrived() {
        pollfd wait{slave_, POLLIN, 0};
        return poll(&wait, 1, 10000) == 1;
    }

    int master_ = -1;
    int slave_ = -1;
};

// In the program's modes every key typed reaches it as typed: none is a
// command to the line discipline. Ctrl-S does not freeze the screen (nor
// Ctrl-Q thaw it), Ctrl-V quotes nothing, a CR stays a CR, and a key needs no
// line end to be read. Each is followed by a key that always comes through.
TEST_F(PseudoTerminal, EveryKeyReachesTheProgramAsTyped) {
    TerminalModes modes(slave_);
    modes.setRaw();
    // A write to a frozen terminal waits for the thaw: this one fails instead.
    ASSERT_EQ(fcntl(slave_, F_SETFL, O_NONBLOCK), 0);
    const struct {
        const char* name;
        std::string typed;
    } cases[] = {
        {"Ctrl-S does not freeze the screen", "\x13z"},
        {"Ctrl-Q", "\x11z"},
        {"Ctrl-V", "\x16z"},
        {"CR", "\rz"},
        {"a key without a line end", "z"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char key : c.typed) typeKey(key);
        std::string read;
        while (!read.ends_with('z') && arrived()) {
            char bytes[16];
            const ssize_t got = ::read(slave_, bytes, sizeof bytes);
            if (got <= 0) break;
            read.append(bytes, static_cast<std::size_t>(got));
        }
        EXPECT_EQ(read, c.typed);
        // What the program draws still reaches the terminal.
        ASSERT_EQ(write(slave_, "drawn", 5), 5) << "the screen is frozen";
        std::string shown(5, '\0');
        pollfd shownWait{master_, POLLIN, 0};
        ASSERT_EQ(poll(&shownWait, 1, 10000), 1);
        EXPECT_EQ(::read(master_, shown.data(), shown.size()), 5);
        EXPECT_EQ(shown, "drawn");
    }
}

// The key wait after a failure report drops what was typed before it, so a
// key typed just before the failure does not end the report unread.
TEST_F(PseudoTerminal, TheKeyWaitDropsKeysTypedBeforeIt) {
    TerminalModes modes(slave_);
    TerminalSignals signals;
    TerminalInput input(slave_, KeyDecoder({}));
    // Typed while the program had the terminal, then the modes given back.
    modes.setRaw();
    typeKey('x');
    ASSERT_TRUE(arrived());
    modes.restore();
    auto waited = std::async(std::launch::async, [&] { input.waitForOneKey(modes, signals, 0); });
    EXPECT_EQ(waited.wait_for(300ms), std::future_status::timeout)
        << "the key typed before the wait ended it";
    typeKey('y');
    EXPECT_EQ(waited.wait_for(10s), std::future_status::ready);
}

// A stop signal (SIGTERM from a shutdown, SIGHUP) while the report waits for
// its key ends the wait, also when its handler runs where it interrupts no
// read: on another thread, or just before the read began. In a child
// process, as above; its exit code tells whether the wait ended.
int keyWaitEndedBySignal() {
    int master = -1;
    int slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return 2;
    TerminalModes modes(slave);
    TerminalSignals signals;
    TerminalInput input(slave, KeyDecoder({}));
    signals.watch(-1, "", modes);
    signals.stopWatching();  // as after the terminal is given back; stop signals stay caught
    auto waited = std::async(std::launch::async, [&] { input.waitForOneKey(modes, signals, 0); });
    // Either order must end the wait: the signal before the wait reads, or
    // during it. The pause only makes the second the usual case; nothing in
    // the test depends on how long it is.
    std::this_thread::sleep_for(50ms);
    raise(SIGTERM);  // handled on this thread, not the waiting one
    const bool ended = waited.wait_for(5s) == std::future_status::ready;
    if (!ended) std::_Exit(1);  // the wait would hold the child for good
    return signals.stopSignal() == SIGTERM ? 0 : 3;
}

TEST(TerminalModesSignals, AStopSignalEndsTheKeyWaitAfterTheEnd) {
    EXPECT_EXIT(std::_Exit(keyWaitEndedBySignal()), ::testing::ExitedWithCode(0), "")
        << "1: the wait went on after SIGTERM; 2: no pseudo-terminal; 3: no note of SIGTERM";
}

}  // namespace
}  // namespace quorvane
