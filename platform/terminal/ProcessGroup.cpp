#include "terminal/ProcessGroup.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace quorvane {

namespace {

// What /proc says of a process: its parent, group and session.
struct ProcessStat {
    pid_t parent = 0;
    pid_t group = 0;
    pid_t session = 0;
};

std::optional<ProcessStat> processStat(pid_t pid) {
    if (pid <= 0) return std::nullopt;
    char path[32];
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    char text[512];
    const ssize_t length = read(fd, text, sizeof text - 1);
    ::close(fd);
    if (length <= 0) return std::nullopt;
    text[length] = '\0';
    // The name in parentheses may hold anything, so the fields count from its end.
    const char* after = std::strrchr(text, ')');
    ProcessStat stat;
    int parent = 0;
    int group = 0;
    int session = 0;
    if (after == nullptr || std::sscanf(after + 1, " %*c %d %d %d", &parent, &group, &session) != 3)
        return std::nullopt;
    stat.parent = parent;
    stat.group = group;
    stat.session = session;
    return stat;
}

}  // namespace

// The kernel's own rule for a stop from the terminal: a process group none
// of whose members has its parent in another group of the same session (an
// orphaned group) has no shell that could continue it, so the stop is
// dropped. Every member counts: under `make run` the quiz's parent is a
// shell in its own group, and make's parent the user's shell.
bool stopWouldBeKept() {
    const pid_t group = getpgrp();
    const pid_t session = getsid(0);
    DIR* processes = opendir("/proc");
    if (processes == nullptr) return true;
    bool held = false;
    while (const dirent* entry = readdir(processes)) {
        const auto member = processStat(std::atoi(entry->d_name));
        if (!member || member->group != group) continue;
        const auto parent = processStat(member->parent);
        if (parent && parent->group != group && parent->session == session) {
            held = true;
            break;
        }
    }
    closedir(processes);
    return held;
}

}  // namespace quorvane
