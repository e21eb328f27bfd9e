#pragma once

#include <stdexcept>
#include <string>

namespace quorvane {

// Every way the program ends other than returning, each its own exception.
// Once the program runs, runToExit (app/Program.cpp) catches them: it writes
// the report where there is one, gives the terminal back and returns the exit
// status. What setting up throws before that (NoTerminal, or a Failure of the
// terminal's own) is caught by runMain beside it, which has no screen to report
// on. The checker, which runs the quiz's code without a terminal, catches
// Failure and NormalEnd where it reads a file or previews a question, to
// report them as problems.

// A platform operation that failed: the program ends through the failure
// stop, which reports `what()`. Thrown by platform code only.
class Failure : public std::runtime_error {
  public:
    // The defaults name the place that throws, for the report's address: its
    // path from the source root (the build maps it so) and its line.
    explicit Failure(const std::string& message, const char* file = __builtin_FILE(),
                     unsigned line = __builtin_LINE())
        : std::runtime_error(message), file_(file), line_(line) {}

    // Where the failing operation stands in the program's source.
    const char* file() const { return file_; }
    unsigned line() const { return line_; }

  private:
    const char* file_;
    unsigned line_;
};

// Ctrl-C or Ctrl-Break while an answer is typed.
class BreakStop : public std::runtime_error {
  public:
    BreakStop() : std::runtime_error("*Break*") {}
};

// The end of the program without a report: quitting, or a rejected question file.
class NormalEnd {
  public:
    explicit NormalEnd(int status) : status_(status) {}
    int status() const { return status_; }

  private:
    int status_;
};

// A signal from outside asked the program to end (SIGTERM, SIGHUP, SIGINT):
// the terminal is given back, then the signal ends the process as its own.
class SignalStop : public std::runtime_error {
  public:
    explicit SignalStop(int signal) : std::runtime_error("signal"), signal_(signal) {}
    int signal() const { return signal_; }

  private:
    int signal_;
};

// No terminal could be used for the screen and keyboard, found while the
// program sets itself up; the message says why and what to do.
class NoTerminal : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

namespace messages {
inline constexpr const char* kFileNotFound = "File not found";
inline constexpr const char* kPathNotFound = "Path not found";
inline constexpr const char* kAccessError = "Path/File access error";
inline constexpr const char* kPermissionDenied = "Permission denied";
inline constexpr const char* kDiskNotReady = "Disk not ready";
inline constexpr const char* kDiskMedia = "Disk-media error";
inline constexpr const char* kDeviceIo = "Device I/O error";
inline constexpr const char* kIllegalFunctionCall = "Illegal function call";
inline constexpr const char* kOutOfStringSpace = "Out of string space";
inline constexpr const char* kUnprintable = "Unprintable error";
}  // namespace messages

}  // namespace quorvane
