#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>

#include "system/WriteAll.hpp"

namespace quorvane {
namespace {

using namespace std::chrono_literals;

// A pipe whose writing end does not block, as a terminal's descriptor that
// another program left non-blocking (its open file is shared with the shell).
class NonBlockingPipe : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(pipe2(ends_, O_CLOEXEC), 0);
        ASSERT_EQ(fcntl(ends_[1], F_SETFL, fcntl(ends_[1], F_GETFL) | O_NONBLOCK), 0);
        previous_ = signal(SIGPIPE, SIG_IGN);  // as the program has it
    }
    void TearDown() override {
        signal(SIGPIPE, previous_);
        for (const int end : ends_)
            if (end >= 0) close(end);
    }
    int ends_[2] = {-1, -1};
    void (*previous_)(int) = SIG_DFL;
};

// More than the pipe holds, read by a slow reader: a full pipe is waited on,
// not taken for a terminal that has gone, and nothing is lost.
TEST_F(NonBlockingPipe, AFullPipeIsWaitedOnNotTakenForAnEnd) {
    const std::string text(256 * 1024, 'q');
    std::string received;
    std::thread reader([&] {
        std::this_thread::sleep_for(50ms);
        char buffer[4096];
        while (received.size() < text.size()) {
            const ssize_t got = read(ends_[0], buffer, sizeof buffer);
            if (got <= 0) break;
            received.append(buffer, static_cast<std::size_t>(got));
        }
    });
    EXPECT_TRUE(writeAll(ends_[1], text));
    close(std::exchange(ends_[1], -1));  // the reader's end of file
    reader.join();
    EXPECT_EQ(received.size(), text.size());
}

// Nothing reads any more: the write fails at once, also while it waits for room.
TEST_F(NonBlockingPipe, AReaderThatWentEndsTheWrite) {
    std::thread closer([&] {
        std::this_thread::sleep_for(50ms);
        close(std::exchange(ends_[0], -1));
    });
    EXPECT_FALSE(writeAll(ends_[1], std::string(256 * 1024, 'q')));
    closer.join();
}

}  // namespace
}  // namespace quorvane
