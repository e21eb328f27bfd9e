#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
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
    // Waits, up to a deadline, until the pipe holds all it can: the writer
    // has then met a full pipe and waits for room.
    bool filled() const {
        const int capacity = fcntl(ends_[0], F_GETPIPE_SZ);
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        for (int held = 0; ioctl(ends_[0], FIONREAD, &held) == 0;) {
            if (held >= capacity) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(1ms);
        }
        return false;
    }

    int ends_[2] = {-1, -1};
    void (*previous_)(int) = SIG_DFL;
};

// More than the pipe holds, read by a slow reader: a full pipe is waited on,
// not taken for a terminal that has gone, and nothing is lost.
TEST_F(NonBlockingPipe, AFullPipeIsWaitedOnNotTakenForAnEnd) {
    const std::string text(256 * 1024, 'q');
    std::string received;
    bool full = false;
    std::thread reader([&] {
        full = filled();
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
    EXPECT_TRUE(full) << "the writer never filled the pipe";
    EXPECT_EQ(received.size(), text.size());
}

// Nothing reads any more: the write fails at once, also while it waits for room.
TEST_F(NonBlockingPipe, AReaderThatWentEndsTheWrite) {
    bool full = false;
    std::thread closer([&] {
        full = filled();
        close(std::exchange(ends_[0], -1));
    });
    EXPECT_FALSE(writeAll(ends_[1], std::string(256 * 1024, 'q')));
    closer.join();
    EXPECT_TRUE(full) << "the writer never filled the pipe";
}

}  // namespace
}  // namespace quorvane
