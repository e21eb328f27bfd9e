// What the benchmark reads of a process from /proc: its CPU time and its memory.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string_view>

namespace bench {

// CPU time a process has used: utime + stime from /proc/PID/stat (clock ticks,
// summed over all its threads), and the scheduler's nanoseconds from
// /proc/PID/task/*/schedstat for a finer look.
struct CpuSample {
    std::int64_t atNs = 0;
    long ticks = 0;
    std::int64_t runNs = 0;
};
CpuSample sampleCpu(pid_t pid);
// Share of one core between two samples, in percent: from the clock ticks, and
// from the scheduler's nanoseconds.
double cpuPercent(const CpuSample& from, const CpuSample& to);
double cpuPercentExact(const CpuSample& from, const CpuSample& to);

// A field in kB of /proc/PID/`file`: status (VmHWM, VmRSS) or smaps_rollup
// (Pss, Private_Clean, Private_Dirty); -1 when it is missing.
long procKb(pid_t pid, std::string_view file, std::string_view field);

}  // namespace bench
