#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <string_view>

#include "terminal/TerminalInput.hpp"

namespace quorvane {
namespace {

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

}  // namespace
}  // namespace quorvane
