#pragma once

#include <source_location>
#include <stdexcept>
#include <string>

namespace quorvane {

// A platform operation that failed: the program ends through the failure stop,
// which reports `message()`. Thrown by platform code only, caught once in main.
class Failure : public std::runtime_error {
public:
    explicit Failure(const std::string& message,
                     std::source_location where = std::source_location::current())
        : std::runtime_error(message), where_(where) {}

    // Where the failing operation stands in the program's source.
    const std::source_location& where() const { return where_; }

private:
    std::source_location where_;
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
