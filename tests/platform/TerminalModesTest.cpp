#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <future>
#include <iterator>
#include <thread>

#include "terminal/TerminalModes.hpp"

namespace quorvane {
namespace {

using namespace std::chrono_literals;

// A signal arrives between any two steps of the program, also between a call
// that failed and the look at its errno: its handler must leave errno alone,
// also when its own write to the full wake pipe fails. In a child process,
// since the stop signals leave their note behind for good.
int errnoChangedBySignals() {
    TerminalModes modes(-1);
    modes.watchSignals(-1, "");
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

// A stop asked for, then a continue that comes as the program is about to
// stop itself, with the terminal's signals blocked: the continue is the
// later, so the program goes on. Raising the stop regardless would discard
// the pending continue and leave it stopped for good. In a child of its own
// process group (so that the stop is not dropped as for an orphaned group),
// which the parent sees end or stop.
TEST(TerminalModesSignals, AContinueJustBeforeTheStopIsRaisedCancelsIt) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setpgid(0, 0);
        TerminalModes modes(-1);
        modes.watchSignals(-1, "");
        modes.askSuspend();
        sigset_t continueOnly;
        sigemptyset(&continueOnly);
        sigaddset(&continueOnly, SIGCONT);
        pthread_sigmask(SIG_BLOCK, &continueOnly, nullptr);
        raise(SIGCONT);  // pending until the stop is decided
        std::_Exit(modes.suspendProcess() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
    if (WIFSTOPPED(status)) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        FAIL() << "stopped after the last continue";
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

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

// The key wait after a failure report drops what was typed before it, so a
// key typed just before the failure does not end the report unread.
TEST_F(PseudoTerminal, TheKeyWaitDropsKeysTypedBeforeIt) {
    TerminalModes modes(slave_);
    // Typed while the program had the terminal, then the modes given back.
    modes.setRaw();
    typeKey('x');
    ASSERT_TRUE(arrived());
    modes.restore();
    auto waited = std::async(std::launch::async, [&] { modes.waitForOneKey(0, 25); });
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
    modes.watchSignals(-1, "");
    modes.stopWatching();  // as after the terminal is given back; stop signals stay caught
    auto waited = std::async(std::launch::async, [&] { modes.waitForOneKey(0, 25); });
    std::this_thread::sleep_for(50ms);
    raise(SIGTERM);  // handled on this thread, not the waiting one
    const bool ended = waited.wait_for(5s) == std::future_status::ready;
    if (!ended) std::_Exit(1);  // the wait would hold the child for good
    return modes.stopSignal() == SIGTERM ? 0 : 3;
}

TEST(TerminalModesSignals, AStopSignalEndsTheKeyWaitAfterTheEnd) {
    EXPECT_EXIT(std::_Exit(keyWaitEndedBySignal()), ::testing::ExitedWithCode(0), "")
        << "1: the wait went on after SIGTERM; 2: no pseudo-terminal; 3: no note of SIGTERM";
}

}  // namespace
}  // namespace quorvane
