#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <future>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/TerminalInput.hpp"

namespace quorvane {
namespace {

using namespace std::chrono_literals;

// The terminal's bytes through a pipe that reads without waiting, the Esc
// wait on a clock that moves only when told.
class TerminalInputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(pipe2(fds_, O_NONBLOCK | O_CLOEXEC), 0);
        input_.emplace(fds_[0], KeyDecoder({}), [this] { return nowMs_; });
    }
    void TearDown() override {
        close(fds_[0]);
        close(fds_[1]);
    }

    // Sends `bytes` at the current time and reads them.
    void send(std::string_view bytes) {
        ASSERT_EQ(write(fds_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        input_->read();
    }
    std::vector<Key> keys() {
        std::vector<Key> taken;
        while (auto key = input_->take()) taken.push_back(*key);
        return taken;
    }
    void after(int ms) {
        nowMs_ += ms;
        input_->read();
    }

    int fds_[2] = {-1, -1};
    std::int64_t nowMs_ = 1000;
    std::optional<TerminalInput> input_;
};

TEST_F(TerminalInputTest, AKeyInPiecesIsOneKeyOnceWhole) {
    send("\033[");
    EXPECT_FALSE(input_->hasKey());
    send("Ax");
    EXPECT_EQ(input_->take(), Key::extended(keys::kUp));
    EXPECT_EQ(input_->take(), Key::character('x'));
    EXPECT_EQ(input_->take(), std::nullopt);
}

// A lone Esc is the Esc key once the wait after its last byte is over.
TEST_F(TerminalInputTest, ALoneEscIsTheEscKeyAfterTheWait) {
    send("\033");
    after(TerminalInput::kEscDelayMs - 1);
    EXPECT_FALSE(input_->hasKey());
    after(1);
    EXPECT_EQ(input_->take(), Key::character(keys::kEsc));
}

// The wait counts from the last byte that came; a sequence cut short is then
// taken as it stands, one key with no PC meaning, none of its bytes typed.
TEST_F(TerminalInputTest, TheWaitCountsFromTheLastByte) {
    send("\033");
    after(20);
    send("[");
    after(20);
    EXPECT_FALSE(input_->hasKey());
    after(TerminalInput::kEscDelayMs);
    EXPECT_EQ(input_->take(), Key::extended(keys::kUnknown));
    EXPECT_FALSE(input_->hasKey());
}

TEST_F(TerminalInputTest, DiscardDropsKeysAndTheStartOfOne) {
    send("ab\033[");
    input_->discard();
    send("A");
    EXPECT_EQ(input_->take(), Key::character('A'));
    EXPECT_FALSE(input_->hasKey());
}

TEST_F(TerminalInputTest, TheSuspendCharacterIsNoKey) {
    input_.emplace(
        fds_[0], KeyDecoder({}), [this] { return nowMs_; }, 0x1A);
    send(
        "a\x1A"
        "b");
    EXPECT_TRUE(input_->takeSuspend());
    EXPECT_FALSE(input_->takeSuspend()) << "each suspend character is taken once";
    EXPECT_EQ(keys(), (std::vector<Key>{Key::character('a'), Key::character('b')}));

    // Without a suspend character of the terminal's, Ctrl-Z is a key like another.
    input_.emplace(fds_[0], KeyDecoder({}), [this] { return nowMs_; });
    send("\x1A");
    EXPECT_FALSE(input_->takeSuspend());
    EXPECT_EQ(keys(), std::vector<Key>{Key::character(0x1A)});
}

// The answer to "where is the cursor?" comes in among the keys typed.
TEST_F(TerminalInputTest, ACursorReportExpectedIsTakenFromAmongTheKeys) {
    input_->expectCursorReport();
    send("x\033[12;");
    EXPECT_FALSE(input_->cursorReport());
    send("5Ry\033[3;4R");
    ASSERT_TRUE(input_->cursorReport());
    EXPECT_EQ(*input_->cursorReport(), (TerminalInput::CursorPosition{12, 5}));
    // Once it came, the same bytes are a key again (one the decoder does not know).
    EXPECT_EQ(keys(), (std::vector<Key>{Key::character('x'), Key::character('y'),
                                        Key::extended(keys::kUnknown)}));
}

// Over a slow link the answer may come in two pieces further apart than the
// Esc wait. Its start is waited on longer than a key's, so that none of it
// becomes keys (which a resumed answer line would take as typed); a lone Esc
// is still the Esc key after the usual wait.
TEST_F(TerminalInputTest, ACursorReportInSlowPiecesIsStillTheReport) {
    input_->expectCursorReport();
    send("\033[12;");
    after(TerminalInput::kEscDelayMs * 4);
    EXPECT_FALSE(input_->hasKey());
    send("5R");
    ASSERT_TRUE(input_->cursorReport());
    EXPECT_EQ(*input_->cursorReport(), (TerminalInput::CursorPosition{12, 5}));
    EXPECT_EQ(keys(), std::vector<Key>{});

    input_->expectCursorReport();
    send("\033");
    after(TerminalInput::kEscDelayMs);
    EXPECT_EQ(keys(), std::vector<Key>{Key::character(keys::kEsc)});
    // A start that no answer comes to is taken as it stands in the end.
    send("\033[3");
    after(TerminalInput::kReportPiecesMs);
    EXPECT_EQ(keys(), std::vector<Key>{Key::extended(keys::kUnknown)});
}

// A terminal in the modes a shell leaves (canonical, reads that wait), as
// after a stop by SIGSTOP that gave nothing back: a read takes only what the
// terminal holds ready, so it never waits for the line to end.
TEST(TerminalInputModes, AReadNeverWaitsInTheModesAShellLeaves) {
    int master = -1;
    int slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    TerminalInput input(slave, KeyDecoder({}));
    ASSERT_EQ(write(master, "gr", 2), 2);
    auto reading = std::async(std::launch::async, [&] { input.read(); });
    const bool returned = reading.wait_for(5s) == std::future_status::ready;
    if (!returned) close(master);  // the read then ends with the terminal gone
    reading.wait();
    EXPECT_TRUE(returned) << "the read waited for a line end";
    EXPECT_FALSE(input.hasKey());
    if (returned) close(master);
    close(slave);
}

// A wait for bytes lasts as long as asked, but while a key's bytes may still
// follow it ends when their wait does: Esc empties the answer line at once,
// not when the key wait runs out. The wait is a fake poll that lets the
// clock run as long as it was asked to wait.
TEST_F(TerminalInputTest, EscEmptiesTheLineAtOnceWhileAKeysBytesMayFollow) {
    const struct {
        const char* name;
        bool reportExpected;
        const char* bytes;
        int msSince;  // from the last byte to the wait, none of it read
        int waitMs;
        int pollMs;  // the wait poll is asked for
        std::vector<Key> keysAfter;
    } cases[] = {
        {"nothing pending", false, "", 0, 1000, 1000, {}},
        {"a lone Esc",
         false,
         "\033",
         0,
         1000,
         TerminalInput::kEscDelayMs,
         {Key::character(keys::kEsc)}},
        {"an Esc 10 ms ago",
         false,
         "\033",
         10,
         1000,
         TerminalInput::kEscDelayMs - 10,
         {Key::character(keys::kEsc)}},
        {"an Esc whose wait is over, not yet read",
         false,
         "\033",
         30,
         1000,
         0,
         {Key::character(keys::kEsc)}},
        {"the start of a key",
         false,
         "\033[",
         0,
         1000,
         TerminalInput::kEscDelayMs,
         {Key::extended(keys::kUnknown)}},
        {"a wait shorter than the Esc's", false, "\033", 0, 10, 10, {}},
        {"the start of the cursor answer expected",
         true,
         "\033[12;",
         0,
         1000,
         TerminalInput::kReportPiecesMs,
         {Key::extended(keys::kUnknown)}},
        {"no cursor answer's start, though one is expected: two semicolons",
         true,
         "\033[1;2;",
         0,
         1000,
         TerminalInput::kEscDelayMs,
         {Key::extended(keys::kUnknown)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> asked;
        input_.emplace(
            fds_[0], KeyDecoder({}), [this] { return nowMs_; }, std::nullopt,
            [&](pollfd*, nfds_t, int timeout) {
                asked.push_back(timeout);
                nowMs_ += timeout;
                return 0;
            });
        if (c.reportExpected) input_->expectCursorReport();
        send(c.bytes);
        nowMs_ += c.msSince;
        input_->wait(c.waitMs, -1);
        input_->read();
        EXPECT_EQ(asked, std::vector<int>{c.pollMs});
        EXPECT_EQ(keys(), c.keysAfter);
    }
}

// The wait loop on a terminal that has gone: every wait ends at once, so the
// program must see the end rather than take "nothing read" for "no key yet".
struct GoneCase {
    const char* name;
    // Makes a descriptor whose terminal has gone; returns it.
    int (*make)();
    bool open;  // the descriptor is open, for the test to close
};

void PrintTo(const GoneCase& c, std::ostream* os) {
    *os << c.name;
}

int ptyWhoseMasterClosed() {
    int master = -1;
    int slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return -1;
    const int flags = fcntl(slave, F_GETFL);
    fcntl(slave, F_SETFL, flags | O_NONBLOCK);
    close(master);
    return slave;
}

int pipeWhoseWriterClosed() {
    int ends[2];
    if (pipe2(ends, O_NONBLOCK) != 0) return -1;
    close(ends[1]);
    return ends[0];
}

int closedDescriptor() {
    const int fd = dup(STDERR_FILENO);
    close(fd);
    return fd;
}

class TerminalGone : public ::testing::TestWithParam<GoneCase> {};

TEST_P(TerminalGone, TheWaitEndsAndTheInputSaysSo) {
    const int fd = GetParam().make();
    ASSERT_GE(fd, 0);
    TerminalInput input(fd, KeyDecoder({}));
    input.read();
    const TerminalInput::Woken woken = input.wait(10000, -1);
    input.read();
    EXPECT_TRUE(woken.hungUp);
    EXPECT_TRUE(input.gone());
    EXPECT_TRUE(input.wait(10000, -1).hungUp) << "every later wait ends at once, saying why";
    EXPECT_FALSE(input.hasKey());
    if (GetParam().open) close(fd);
}

INSTANTIATE_TEST_SUITE_P(
    Descriptors, TerminalGone,
    ::testing::Values(GoneCase{"PseudoTerminalWhoseMasterClosed", ptyWhoseMasterClosed, true},
                      GoneCase{"PipeWhoseWriterClosed", pipeWhoseWriterClosed, true},
                      GoneCase{"ClosedDescriptor", closedDescriptor, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorvane
