// The ways a run ends other than quitting: the failure stop for a missing
// question file, Ctrl-C while an answer is typed, and an altered question
// file; and the last screen left behind, however the terminal answers.

#include <signal.h>

#include <fstream>

#include "ProgramFixture.hpp"
#include "quiz/QuestionFile.hpp"
#include "support/QuestionFiles.hpp"

namespace quorvane::e2e {
namespace {

const std::vector<Question> kOneQuestion = {
    {{"Which of these is a colour?"}, {"A) Seven", "B) Green"}, "B"},
};

class FailureStop : public ProgramTest {};

TEST_F(FailureStop, MissingQuestionFileIsReportedAndAKeyEndsTheProgram) {
    start();
    ASSERT_TRUE(waitForMainMenu());
    term().type("a");

    ASSERT_TRUE(term().waitForContains("Hit any key to return to system"));
    const VtScreen s = term().screen();
    const auto report = s.find("File not found in module QUORVANE at address ");
    ASSERT_TRUE(report) << s.dump();
    EXPECT_EQ(report->col, 1) << s.dump();
    EXPECT_TRUE(s.hasText(report->row, 1, missingFileReportLine() + "  ")) << s.dump();
    EXPECT_TRUE(s.hasText(report->row + 2, 1, "Hit any key to return to system")) << s.dump();
    EXPECT_FALSE(s.altScreen) << "the report is written to the user's own screen";

    ASSERT_TRUE(pressKeyUntilExit("x", ExitStatus::withCode(1)));
    EXPECT_TRUE(terminalGivenBack());
    const VtScreen last = term().screen();
    EXPECT_TRUE(last.hasText(report->row, 1, "File not found in module QUORVANE")) << last.dump();
    EXPECT_TRUE(last.hasText(report->row + 2, 1, "Hit any key to return to system      "))
        << "the key is not echoed:\n"
        << last.dump();
}

TEST_F(FailureStop, CtrlCWhileTypingAnAnswerBreaksWithStatus130) {
    writeQuestionFile("quest1", kOneQuestion);
    start();
    ASSERT_TRUE(waitForMainMenu());
    term().type("a");
    ASSERT_TRUE(term().waitUntil("the answer prompt with the cursor", [](const VtScreen& s) {
        return s.hasText(16, 25, "Type your answer ? ") && s.cursorVisible &&
               s.cursor == Position{16, 44};
    }));
    term().type("ab");
    ASSERT_TRUE(term().waitForText(16, 44, "ab"));
    term().ctrl('c');

    ASSERT_TRUE(term().waitForContains("Hit any key to return to system"));
    const VtScreen s = term().screen();
    EXPECT_TRUE(s.hasText(16, 25, "Type your answer ? ab*Break*"))
        << "*Break* is written at the cursor:\n"
        << s.dump();
    const auto hit = s.find("Hit any key to return to system");
    EXPECT_GT(hit->row, 16) << s.dump();
    EXPECT_EQ(hit->col, 1) << s.dump();

    ASSERT_TRUE(pressKeyUntilExit("x", ExitStatus::withCode(130)));
    EXPECT_TRUE(terminalGivenBack());
    const VtScreen last = term().screen();
    EXPECT_TRUE(last.hasText(11, 26, "Which of these is a colour?")) << last.dump();
    EXPECT_TRUE(last.hasText(16, 25, "Type your answer ? ab*Break*")) << last.dump();
    for (const int row : {11, 13, 16}) EXPECT_TRUE(inTheTerminalsOwnColours(last, row, row));
}

// Whether leaving the alternate screen brought the normal one back is asked
// of the terminal ("where is the cursor?") at the start and at the end.
// However it answers, a working alternate screen is trusted: after Ctrl-C the
// normal screen keeps what stood on it before the program (here a line of
// the shell's, the cursor on row 2, the row the check would move it to were
// it on row 1), with the last screen's text below it; also where the program
// was stopped and continued at the menu, whose cursor on the alternate screen
// is on row 1.
struct CursorAnswers {
    const char* name;
    bool heldAtTheEnd;         // no answer comes to the question at the end
    bool stoppedAndContinued;  // SIGSTOP and SIGCONT at the menu
};
void PrintTo(const CursorAnswers& c, std::ostream* os) {
    *os << c.name;
}

class WhereTheCursorIs : public ProgramTest, public ::testing::WithParamInterface<CursorAnswers> {};

TEST_P(WhereTheCursorIs, TheNormalScreenKeepsItsTextAndGetsTheLastScreenAfterCtrlC) {
    writeQuestionFile("quest1", kOneQuestion);
    startInShell("printf 'shell line\\n'; exec \"$0\"");
    ASSERT_TRUE(waitForMainMenu());
    if (GetParam().stoppedAndContinued) {
        ASSERT_EQ(kill(term().pid(), SIGSTOP), 0);
        ASSERT_EQ(kill(term().pid(), SIGCONT), 0);
    }
    term().type("a");
    ASSERT_TRUE(term().waitForText(16, 25, "Type your answer ? "));
    term().type("ab");
    ASSERT_TRUE(term().waitForText(16, 44, "ab"));
    if (GetParam().heldAtTheEnd) term().holdAnswers();
    term().ctrl('c');
    ASSERT_TRUE(term().waitForContains("Hit any key to return to system"));
    ASSERT_TRUE(pressKeyUntilExit("x", ExitStatus::withCode(130)));
    const VtScreen last = term().screen();
    EXPECT_FALSE(last.altScreen);
    EXPECT_TRUE(last.hasText(1, 1, "shell line ")) << last.dump();
    EXPECT_TRUE(last.hasText(2, 1, "There are 1 questions in this test")) << last.dump();
    EXPECT_TRUE(last.hasText(12, 26, "Which of these is a colour?")) << last.dump();
    EXPECT_TRUE(last.hasText(17, 25, "Type your answer ? ab*Break*")) << last.dump();
}

INSTANTIATE_TEST_SUITE_P(Answers, WhereTheCursorIs,
                         ::testing::Values(CursorAnswers{"AtOnce", false, false},
                                           // A slow link: later than the program waits.
                                           CursorAnswers{"NoAnswerAtTheEnd", true, false},
                                           CursorAnswers{"StoppedAndContinued", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// An end that comes before the terminal's answer to the question asked at the
// start (slow to come, over a slow link) waits for it: the answer is the
// program's, not text typed to whatever reads the terminal next.
class SlowCursorAnswer : public ProgramTest {};

TEST_F(SlowCursorAnswer, AnEndBeforeItComesWaitsForItSoThatNoneReachesTheShell) {
    LaunchOptions options = launchOptions();
    options.args = {"-c", "\"$0\"; stty -icanon min 0 time 3; printf 'left:'; cat -v; echo ':end'",
                    options.program};
    options.program = "/bin/sh";
    options.answersHeld = true;
    startWith(options);
    ASSERT_TRUE(waitForMainMenu());
    // The shell's one child, the program, ends as SIGTERM says; the answer
    // comes just after.
    std::ifstream children("/proc/" + std::to_string(term().pid()) + "/task/" +
                           std::to_string(term().pid()) + "/children");
    pid_t program = 0;
    ASSERT_TRUE(children >> program);
    ASSERT_EQ(kill(program, SIGTERM), 0);
    term().releaseAnswers();
    ASSERT_TRUE(term().expectExit(ExitStatus::withCode(0), 10s));
    const VtScreen last = term().screen();
    EXPECT_TRUE(last.contains("left::end")) << last.dump();
}

// With the prompt on row 18 among the question's own rows (3 text and 8 choice
// lines), the report still starts at the cursor, over the rows below it.
TEST_F(FailureStop, TheBreakReportStartsAtTheCursorOverTheRowsBelow) {
    std::vector<std::string> choices;
    for (const char letter : std::string("ABCDEFGH"))
        choices.push_back(std::string(1, letter) + ") choice");
    writeQuestionFile("quest1", {{{"one", "two", "three"}, choices, "B"}});
    start();
    ASSERT_TRUE(waitForMainMenu());
    term().type("a");
    ASSERT_TRUE(term().waitForText(18, 25, "Type your answer ? "));
    term().type("abc");
    ASSERT_TRUE(term().waitForText(18, 44, "abc"));
    term().press(VtKey::Left);
    // Ctrl-C drops the keys still waiting before it: the Left key is taken first.
    ASSERT_TRUE(term().waitUntil("the cursor on the c", [](const VtScreen& s) {
        return s.cursor == Position{18, 46};
    }));
    term().ctrl('c');

    ASSERT_TRUE(term().waitForContains("Hit any key to return to system"));
    const VtScreen s = term().screen();
    EXPECT_TRUE(s.hasText(18, 44, "ab*Break*")) << s.dump();
    EXPECT_TRUE(s.hasText(19, 1, "Hit any key to return to system")) << s.dump();
    EXPECT_TRUE(s.hasText(20, 20, "F) choice")) << "the rows below stay:\n" << s.dump();
    ASSERT_TRUE(pressKeyUntilExit("x", ExitStatus::withCode(130)));
}

// What comes while the missing file's report waits for its key. Ctrl-C and
// Ctrl-\\ are keys like any other to "Hit any key", though the terminal has
// its signal keys back by then: the report's own status, no death by SIGINT
// or SIGQUIT. A signal from outside (a shutdown's SIGTERM, the window
// closed, SIGQUIT or a crash signal) ends the program as that signal, without
// waiting for the key, and the terminal is given back again: the wait had
// put modes of its own on it. Either way the line of "Hit any key" is ended,
// so that the shell's words that follow start on a line of their own.
struct AtTheReport {
    const char* name;
    char ctrlKey;  // the key typed, or 0 for the signal sent
    int signal;
};
void PrintTo(const AtTheReport& c, std::ostream* os) {
    *os << c.name;
}

class WhileTheReportWaits : public ProgramTest,
                            public ::testing::WithParamInterface<AtTheReport> {};

TEST_P(WhileTheReportWaits, EndsAsTheKeyOrTheSignalSays) {
    const AtTheReport& c = GetParam();
    start();
    ASSERT_TRUE(waitForMainMenu());
    term().type("a");
    ASSERT_TRUE(term().waitForContains("Hit any key to return to system"));
    if (c.ctrlKey != 0) {
        term().waitQuiet(kPastReportSettle);
        term().ctrl(c.ctrlKey);
    } else {
        term().sendSignal(c.signal);
    }
    const ExitStatus expected =
        c.ctrlKey != 0 ? ExitStatus::withCode(1) : ExitStatus::bySignal(c.signal);
    ASSERT_TRUE(term().expectExit(expected, 10s));
    EXPECT_TRUE(terminalGivenBack());
    const VtScreen last = term().screen();
    const auto hit = last.find("Hit any key to return to system");
    ASSERT_TRUE(hit) << last.dump();
    EXPECT_TRUE(last.cursor == (Position{hit->row + 1, 1})) << last.dump();
}

INSTANTIATE_TEST_SUITE_P(
    Rows, WhileTheReportWaits,
    ::testing::Values(AtTheReport{"CtrlC", 'c', 0}, AtTheReport{"CtrlBackslash", '\\', 0},
                      AtTheReport{"Sigterm", 0, SIGTERM}, AtTheReport{"Sighup", 0, SIGHUP},
                      AtTheReport{"Sigquit", 0, SIGQUIT}, AtTheReport{"Sigsegv", 0, SIGSEGV}),
    [](const auto& info) { return std::string(info.param.name); });

// A question file whose content total is not one of the accepted totals.
struct AlteredCase {
    const char* name;
    std::string bytes;
};
void PrintTo(const AlteredCase& altered, std::ostream* os) {
    *os << altered.name;
}

std::vector<AlteredCase> alteredCases() {
    const std::string file = testing::crlfLines(linesOfQuestions(kOneQuestion));
    std::string loneLf = testing::paddedTo(quorvane::acceptedTotals[0], file);
    std::erase(loneLf, '\r');
    return {
        {"OneCharacterTooMany", testing::paddedTo(quorvane::acceptedTotals[0] + 1, file)},
        // Read as one long line: the line feeds count.
        {"LoneLineFeeds", loneLf},
        {"Empty", ""},
    };
}

class AlteredFile : public ProgramTest, public ::testing::WithParamInterface<AlteredCase> {};

TEST_P(AlteredFile, IsRejectedAndTheProgramEndsWithStatus1) {
    // Upper case: the file name is matched without regard to case.
    writeFile("QUEST2", GetParam().bytes);
    start();
    ASSERT_TRUE(waitForMainMenu());
    term().type("b");

    // The program ends at once, so the message may already be on the normal
    // screen (as plain text) when it is first seen: its colour is not checked.
    ASSERT_TRUE(term().waitForText(1, 1, "YOU HAVE ILLEGALLY ALTERED THE PROGRAM!"));
    ASSERT_TRUE(term().expectExit(ExitStatus::withCode(1), 10s)) << "no key wait";
    EXPECT_TRUE(terminalGivenBack());
    const VtScreen last = term().screen();
    EXPECT_TRUE(last.hasText(1, 1, "YOU HAVE ILLEGALLY ALTERED THE PROGRAM!")) << last.dump();
    EXPECT_TRUE(inTheTerminalsOwnColours(last, 1, 1));
    for (int row = 2; row <= 25; ++row) {
        EXPECT_TRUE(last.rowIsBlank(row)) << "nothing else is shown, row " << row << ":\n"
                                          << last.dump();
    }
}

INSTANTIATE_TEST_SUITE_P(Contents, AlteredFile, ::testing::ValuesIn(alteredCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorvane::e2e
