#pragma once

#include <string>

#include "system/ProgramEnd.hpp"

namespace quorvane {

class Terminal;

inline constexpr const char* kModuleName = "QUORVANE";
inline constexpr const char* kHitAnyKey = "Hit any key to return to system";
// The report's settling pause: keys typed before it ends were typed before the
// report could be read, and are dropped.
inline constexpr int kReportSettleMs = 500;

// The report of a failure: a line break, the message, " in module ", the module
// name in eight columns, " at address ", the failing operation's location as
// XXXX:XXXX, a line break.
std::string failureReport(const Failure& failure);

// The report of Ctrl-C or Ctrl-Break while an answer is typed.
std::string breakReport();

// The location of a place in the source as the report writes it: a segment
// from the file's path below the source root and an offset from the line, so
// the same failure has the same address in every build.
std::string reportAddress(const char* file, unsigned line);

// Ends the program's use of the terminal after a failure or a break: the last
// screen stays readable, the report goes to standard output, and, when neither
// standard input nor standard output is redirected, one key is waited for.
void finishFailureStop(Terminal& terminal, const std::string& report);

}  // namespace quorvane
