#pragma once

#include <string>

#include "app/MainMenu.hpp"

namespace quorvane {

// What each way out of the program does with the terminal: the real
// terminal's in the program, a recording one in tests.
class Ending {
  public:
    virtual ~Ending() = default;
    // Quitting or a rejected question file: the terminal given back, no report.
    virtual void normalEnd() = 0;
    // The failure stop: the terminal given back, the report written, the key
    // waited for where the streams are the terminal's.
    virtual void failureStop(const std::string& report) = 0;
    // A signal from outside: the terminal given back, then the signal's own end.
    virtual void signalStop(int signal) = 0;
};

// Runs the program on `context` until it ends and returns the exit status.
// Every way out of the running program is caught here: every failure, also
// running out of memory and any fault without a message of its own, ends
// through the one failure stop.
int runToExit(RunContext& context, const TestRunner& runTest, Ending& ending);

// Wires the real terminal, clock and tune player to the menu and runs the
// program to its end; returns the exit status. A failure while setting up,
// before runToExit runs, is reported in one line on standard error.
int runMain();

}  // namespace quorvane
