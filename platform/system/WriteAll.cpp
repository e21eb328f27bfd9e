#include "system/WriteAll.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace quorvane {

bool writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t done = write(fd, text.data(), text.size());
        if (done < 0 && errno == EINTR) continue;
        // A descriptor left non-blocking by another program (its open file
        // is shared with the shell) says EAGAIN while the reader is behind:
        // waited on, as a blocking write would wait. A reader that went
        // makes it ready at once, and the next write fails.
        if (done < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd room{fd, POLLOUT, 0};
            poll(&room, 1, -1);
            continue;
        }
        if (done <= 0) return false;
        text.remove_prefix(static_cast<std::size_t>(done));
    }
    return true;
}

}  // namespace quorvane
