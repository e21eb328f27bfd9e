/*
 * Reads a process's CPU counters and memory fields from /proc and turns pairs of CPU samples into
 * percentages. sampleCpu joins one timestamp with two separate counters, and each percentage
 * function uses one of them, so a caller samples before and after the stretch it measures. A
 * reading whose /proc entry cannot be opened is -1.
 */
#include "ProcessStats.hpp"

#include <dirent.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "support/PtySession.hpp"

namespace bench {

namespace {

long readTicks(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return -1;
    // The command name may hold blanks and parentheses; the fields follow the last ')'.
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos) return -1;
    // Skips the parenthesis and the blank after it: "42 (a b) S 1" leaves "S 1", so the first
    // field read is number 3.
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    long utime = 0;
    long stime = 0;
    // Field 3 (state) comes first; utime and stime are fields 14 and 15.
    for (int number = 3; number <= 15 && fields >> field; ++number) {
        if (number == 14) utime = std::stol(field);
        if (number == 15) stime = std::stol(field);
    }
    return utime + stime;
}

std::int64_t readRunNs(pid_t pid) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = opendir(tasks.c_str());
    if (dir == nullptr) return -1;
    std::int64_t total = 0;
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        std::ifstream in(tasks + "/" + entry->d_name + "/schedstat");
        long long ns = 0;
        // A thread that ended since the listing has no file to read and adds nothing.
        if (in >> ns) total += ns;
    }
    closedir(dir);
    return total;
}

}  // namespace

CpuSample sampleCpu(pid_t pid) {
    CpuSample sample;
    // Both samples take the time first and the counters after it, so the small delay between them
    // largely cancels out.
    sample.atNs = quorvane::pty::nowNs();
    sample.ticks = readTicks(pid);
    sample.runNs = readRunNs(pid);
    return sample;
}

double cpuPercent(const CpuSample& from, const CpuSample& to) {
    const double seconds = static_cast<double>(to.atNs - from.atNs) / 1e9;
    // Ticks become seconds of CPU time: at 100 ticks per second, 25 ticks over 10 seconds are 0.25
    // seconds, or 2.5 percent.
    const double used =
        static_cast<double>(to.ticks - from.ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
    return seconds > 0 ? 100.0 * used / seconds : 0.0;
}

double cpuPercentExact(const CpuSample& from, const CpuSample& to) {
    const double elapsed = static_cast<double>(to.atNs - from.atNs);
    // Both values are nanoseconds, so no tick rate is needed; samples with no time between them
    // give 0.
    return elapsed > 0 ? 100.0 * static_cast<double>(to.runNs - from.runNs) / elapsed : 0.0;
}

long procKb(pid_t pid, std::string_view file, std::string_view field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + std::string(file));
    std::string line;
    while (std::getline(in, line)) {
        // The colon must follow directly, so that "Pss" does not match a longer name such as
        // "Pss_Anon". The size check keeps that index inside the line.
        if (line.compare(0, field.size(), field) == 0 && line.size() > field.size() &&
            line[field.size()] == ':') {
            // stol skips the blanks before the number and stops at the unit.
            return std::stol(line.substr(field.size() + 1));
        }
    }
    return -1;
}

}  // namespace bench
