#pragma once

#include <string_view>

#include "quiz/QuestionFile.hpp"
#include "quiz/RunContext.hpp"
#include "quiz/TestRun.hpp"

namespace quorvane {

inline constexpr std::string_view kAlteredFileText = "YOU HAVE ILLEGALLY ALTERED THE PROGRAM!";

// One whole test, from the menu's choice to the key after the score: loads and
// indexes the question file, asks rounds until every question has been answered
// right once, and shows the score. A rejected file ends the program instead.
void runTest(RunContext& context, std::string_view fileName);

// An author's draft played as a test: the whole of runTest, with a file of any
// content total (which the quiz rejects as altered).
void runDraftTest(RunContext& context, std::string_view fileName);

// The start of a test: the test's screen, the file read and indexed, the
// question count shown. A rejected file shows the altered-file text and ends
// the program; a file that cannot be read ends it through the failure stop.
void openTest(Console& console, TestRun& run, std::string_view fileName,
              ContentTotals totals = ContentTotals::shipped);

// The same for a test whose lines are in `run` already, as the checker's
// preview has them: the test's screen, the lines indexed, the question count
// shown; a rejected index shows the altered-file text and ends the program.
void openTestOfLines(Console& console, TestRun& run);

// The screen a test starts on: cleared, no key line, the cursor at the top left
// in the test's colour.
void startTestScreen(Console& console);

// "There are N questions in this test", where the cursor stands.
void showQuestionCount(Console& console, const TestRun& run);

// Shows the altered-file text and ends the program.
[[noreturn]] void rejectQuestionFile(Console& console);

// Asks rounds, each in a new order, while any question is pending.
void runRounds(RunContext& context, TestRun& run);

// Shows the first-try score (and the congratulation for 100), then waits for a key.
void showScore(RunContext& context, const TestRun& run);

// The percentage of questions answered right at the first try, rounded down.
int firstTryScore(int firstTryCount, int questionCount);

}  // namespace quorvane
