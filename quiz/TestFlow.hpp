#pragma once

#include <string_view>

#include "quiz/RunContext.hpp"
#include "quiz/TestRun.hpp"

namespace quorvane {

// One whole test, from the menu's choice to the key after the score: loads and
// indexes the question file, asks rounds until every question has been answered
// right once, and shows the score. A rejected file ends the program instead.
void runTest(RunContext& context, std::string_view fileName);

// Asks rounds, each in a new order, while any question is pending.
void runRounds(RunContext& context, TestRun& run);

// Shows the first-try score (and the congratulation for 100), then waits for a key.
void showScore(RunContext& context, const TestRun& run);

// The percentage of questions answered right at the first try, rounded down.
int firstTryScore(int firstTryCount, int questionCount);

}  // namespace quorvane
