#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "terminal/TerminalDevice.hpp"

namespace quorvane {
namespace {

struct Size {
    int rows = 0;
    int columns = 0;
    friend bool operator==(const Size&, const Size&) = default;
    friend void PrintTo(const Size& s, std::ostream* os) { *os << s.rows << " x " << s.columns; }
};

// The sizes the device reads while its terminal, a pseudo-terminal on the
// standard streams, is set to each of `set` in turn. The streams are given
// back before the result is looked at, so that a failure is printed where
// the test run shows it.
std::vector<std::optional<Size>> sizesRead(const std::vector<Size>& set) {
    int master = -1;
    int slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
        ADD_FAILURE() << "no pseudo-terminal";
        return {};
    }
    std::cout.flush();
    std::fflush(stdout);
    const int savedIn = dup(STDIN_FILENO);
    const int savedOut = dup(STDOUT_FILENO);
    dup2(slave, STDIN_FILENO);
    dup2(slave, STDOUT_FILENO);
    std::vector<std::optional<Size>> read;
    {
        const TerminalDevice device;
        for (const Size& size : set) {
            winsize kernel{};
            kernel.ws_row = static_cast<unsigned short>(size.rows);
            kernel.ws_col = static_cast<unsigned short>(size.columns);
            ioctl(master, TIOCSWINSZ, &kernel);
            const auto got = device.size();
            read.push_back(got ? std::optional<Size>(Size{got->rows, got->columns}) : std::nullopt);
        }
    }
    dup2(savedIn, STDIN_FILENO);
    dup2(savedOut, STDOUT_FILENO);
    for (const int fd : {savedIn, savedOut, slave, master}) close(fd);
    return read;
}

// A size of no rows or no columns is what a serial line reports before
// anyone sets it (`stty rows 0 cols 0`): it is no size, and the terminal's
// description is asked instead; a screen drawn in 0 x 0 would stay blank.
TEST(TerminalDeviceSize, AKernelSizeOf0By0IsNoSize) {
    const struct {
        const char* name;
        Size set;
        std::optional<Size> read;
    } cases[] = {
        {"80 x 25", {25, 80}, Size{25, 80}}, {"0 x 0", {0, 0}, std::nullopt},
        {"no rows", {0, 80}, std::nullopt},  {"no columns", {25, 0}, std::nullopt},
        {"one cell", {1, 1}, Size{1, 1}},
    };
    std::vector<Size> set;
    for (const auto& c : cases) set.push_back(c.set);
    const auto read = sizesRead(set);
    ASSERT_EQ(read.size(), set.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(read[i], cases[i].read);
    }
}

}  // namespace
}  // namespace quorvane
