#pragma once

#include <functional>
#include <string>
#include <string_view>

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

// What the program runs: the menu with its tests (the quiz), or one draft
// played as a test (quorvane-check --play). It ends only through one of the
// program's ends (system/ProgramEnd.hpp).
using ProgramBody = std::function<void(RunContext&)>;

// Runs `body` on `context` until it ends and returns the exit status. Every
// way out of the running program is caught here: every failure, also running
// out of memory and any fault without a message of its own, ends through the
// one failure stop.
int runToExit(RunContext& context, const ProgramBody& body, Ending& ending);

// The preview of a draft: the file played as a test, with any content total,
// from its first screen to the key after the score, and then the normal end
// (status 0). No menu comes before or after it.
[[noreturn]] void previewDraft(RunContext& context, std::string_view fileName);

// Whether a draft's content total is its own (the quiz rejects the file as
// altered) or that of a shipped test (the quiz takes it as one).
enum class DraftTotal { own, shipped };

// The line beside the preview's screen (row 25, which the quiz never writes):
// whose preview it is, and whether the quiz takes that file as one of its
// shipped tests. The name is read in the locale's characters (LC_CTYPE) and
// shown in those the screen has, '?' for any other.
std::string previewNote(std::string_view fileName, DraftTotal total);

// Wires the real terminal, clock and tune player to the menu and runs the
// program to its end; returns the exit status. A failure while setting up,
// before runToExit runs, is reported in one line on standard error.
int runMain();

// The same wiring for the preview of the draft `fileName`, its note beside the
// screen; returns the exit status.
int runDraftMain(std::string_view fileName, DraftTotal total);

}  // namespace quorvane
