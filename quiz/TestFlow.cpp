/*
 * Takes one test from its question file to the score screen, with a single TestRun handed through
 * every stage. Opening fills in its lines, its question count and its pending flags; the rounds
 * then repeat until no flag is set, and the score reads the counts left behind. The order matters,
 * since the rounds and the score rely on what indexing has stored. A rejected file leaves by an
 * exception, so the later stages don't run.
 */
#include "quiz/TestFlow.hpp"

#include <algorithm>
#include <memory>

#include "console/PcColor.hpp"
#include "quiz/Asking.hpp"
#include "quiz/RoundOrder.hpp"
#include "system/ProgramEnd.hpp"

namespace quorvane {

namespace {

constexpr int kTestColor = pc::kYellow;
constexpr int kCountColor = pc::blinking(pc::kRed);

// Looks at the first questionCount records only, the ones for which indexing sets the flag.
bool anyPending(const TestRun& run) {
    return std::any_of(run.questions.begin(), run.questions.begin() + run.questionCount,
                       [](const QuestionRecord& record) { return record.pending; });
}

void indexAndCount(Console& console, TestRun& run) {
    if (indexQuestions(run) == FileVerdict::rejected) rejectQuestionFile(console);
    showQuestionCount(console, run);
}

void runWhole(RunContext& context, std::string_view fileName, ContentTotals totals) {
    // The tables are large: kept off the stack.
    auto run = std::make_unique<TestRun>();
    openTest(context.console, *run, fileName, totals);
    runRounds(context, *run);
    showScore(context, *run);
}

}  // namespace

// Needs a questionCount above 0, which indexing ensures: a file without a whole question is
// rejected.
int firstTryScore(int firstTryCount, int questionCount) {
    // The exact integer part of 100 * firstTryCount / questionCount; forming the
    // quotient in double precision first would lose it (29 of 50 would give 57).
    return 100 * firstTryCount / questionCount;
}

void runTest(RunContext& context, std::string_view fileName) {
    runWhole(context, fileName, ContentTotals::shipped);
}

// Differs from a shipped test only in the totals accepted at loading; indexing is just as strict.
void runDraftTest(RunContext& context, std::string_view fileName) {
    runWhole(context, fileName, ContentTotals::any);
}

void openTest(Console& console, TestRun& run, std::string_view fileName, ContentTotals totals) {
    startTestScreen(console);
    // Comes before indexing because a rejected load may have stopped partway, leaving only the
    // file's first lines in the run.
    if (loadQuestionFile(run, fileName, totals) == FileVerdict::rejected)
        rejectQuestionFile(console);
    indexAndCount(console, run);
}

void openTestOfLines(Console& console, TestRun& run) {
    startTestScreen(console);
    indexAndCount(console, run);
}

void startTestScreen(Console& console) {
    console.clearScreen();
    console.hideKeyLine();
    console.setColor(kTestColor);
}

void showQuestionCount(Console& console, const TestRun& run) {
    console.printText("There are", LineEnd::no);
    console.setColor(kCountColor);
    console.printNumber(run.questionCount);
    console.setColor(kTestColor);
    console.printText("questions in this test", LineEnd::yes);
}

void rejectQuestionFile(Console& console) {
    console.clearScreen();
    console.printText(kAlteredFileText, LineEnd::yes);
    throw NormalEnd(1);
}

void runRounds(RunContext& context, TestRun& run) {
    do {
        // Refills the draw pool, which the previous round's shuffle left all zeros; drawing from
        // that again would loop forever.
        startRound(run, context.clock, context.random);
        // Answered questions are visited too, because the round's tables hold their lines as well:
        // if slot 1 has two text lines, slot 2's text starts at the third entry.
        for (int slot = 1; slot <= run.questionCount; ++slot) askQuestion(context, run, slot);
    } while (anyPending(run));
}

void showScore(RunContext& context, const TestRun& run) {
    Console& console = context.console;
    const int score = firstTryScore(run.firstTryCount, run.questionCount);

    console.clearScreen();
    console.moveCursor(14, 20);
    console.setColor(pc::kBlue);
    console.printText("YOU HAVE SUCCESSFULLY COMPLETED THE TEST", LineEnd::yes);
    console.moveCursor(16, 20);
    console.setColor(pc::kMagenta);
    console.printText("Your score was", LineEnd::no);
    console.setColor(pc::blinking(pc::kYellow));
    console.printNumber(score);
    console.setColor(pc::kMagenta);
    console.printText("% correct on first try", LineEnd::yes);
    console.pauseSeconds(3);
    console.clearScreen();

    // Rounding down keeps this for a flawless first try: 89 of 90 gives 98.
    if (score == 100) {
        console.moveCursor(18, 15);
        console.setColor(pc::kRed);
        console.printText("CONGRATULATIONS!!  YOU HAVE EARNED A PERFECT SCORE!", LineEnd::yes);
        console.pauseSeconds(3);
    }

    console.moveCursor(23, 25);
    console.setColor(pc::kYellow);
    console.printText("Press Any Key To Continue", LineEnd::yes);
    console.waitForKey();
    // The question file was closed after loading: no file is open here.
    console.setColor(pc::kWhite);
}

}  // namespace quorvane
