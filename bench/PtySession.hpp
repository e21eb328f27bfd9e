// A program in a pseudo-terminal of 25 x 80, driven from one thread: every
// read of the master is timestamped and counted, and fed to libvterm so that
// the screen can be inspected. No reader thread, so a timestamp is the moment
// the bytes were read, not the moment another thread noticed them.
#pragma once

#include <sys/types.h>
#include <vterm.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

// Nanoseconds on the monotonic clock.
std::int64_t nowNs();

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

class PtySession {
  public:
    PtySession(const std::vector<std::string>& command,
               const std::filesystem::path& workingDirectory);
    ~PtySession();
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    pid_t pid() const { return pid_; }
    std::int64_t startNs() const { return startNs_; }
    std::size_t bytes() const { return bytes_; }
    std::int64_t lastByteNs() const { return lastByteNs_; }
    std::int64_t firstByteNs() const { return firstByteNs_; }

    // Sends bytes as typed keys; returns the moment they were written.
    std::int64_t send(std::string_view bytes);

    // Reads whatever arrives within `timeoutMs`; returns the bytes read.
    std::size_t pump(int timeoutMs);
    // Pumps until `condition` holds for the screen; returns the time of the
    // read that made it hold, or nothing at the deadline (ms from now).
    std::optional<std::int64_t> waitFor(const std::function<bool(const PtySession&)>& condition,
                                        int deadlineMs);
    // Pumps until nothing has arrived for `quietMs`, at most `deadlineMs`; returns
    // the time of the last byte read (or of the call when none came).
    std::int64_t waitQuiet(int quietMs, int deadlineMs);
    // Pumps until the moment `untilNs`.
    void pumpUntil(std::int64_t untilNs);

    // Row `row` (from 1) as UTF-8, one glyph per cell, blanks for empty cells.
    std::string row(int row) const;
    bool contains(std::string_view text) const;
    // Where `text` starts, as (row, column) from 1.
    std::optional<std::pair<int, int>> find(std::string_view text) const;
    std::pair<int, int> cursor() const;
    std::string dump() const;

    // Ends the program: `signal` first, SIGKILL if it has not gone after `graceMs`.
    // Returns the wait status.
    int stop(int signal, int graceMs);
    // Waits for the program to end by itself; the wait status, or nothing.
    std::optional<int> waitExit(int deadlineMs);

    static constexpr int kRows = 25;
    static constexpr int kColumns = 80;

  private:
    bool reap(bool block);

    int master_ = -1;
    pid_t pid_ = -1;
    std::optional<int> status_;
    std::int64_t startNs_ = 0;
    std::int64_t firstByteNs_ = 0;
    std::int64_t lastByteNs_ = 0;
    std::size_t bytes_ = 0;
    bool eof_ = false;
    VTerm* vterm_ = nullptr;
    VTermScreen* screen_ = nullptr;
    std::filesystem::path home_;
};

}  // namespace bench
