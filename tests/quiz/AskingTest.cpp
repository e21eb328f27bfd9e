// Asking one question: where it is shown, how the answer is read and judged,
// the verdicts with their tunes and pauses, and the reveal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quiz/Asking.hpp"
#include "quiz/QuestionFile.hpp"
#include "quiz/RoundOrder.hpp"
#include "support/Fails.hpp"
#include "support/QuizSupport.hpp"

namespace quorvane {
namespace {

using testing::expectColors;
using testing::expectScreen;
using testing::InMemoryRun;
using testing::runWithLines;
using testing::screenShows;
using testing::trimmedRow;

// The table holds the characters on either side of both letter ranges, a high byte and the empty
// string, so a conversion with a wider range or one that follows a locale would show up here.
// Digits and blanks, leading and trailing ones included, must come through unchanged.
TEST(NormalizeAnswerTest, UpperCasesOnlyTheLettersAToZ) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"b", "B"},         {"B", "B"},       {"grey heron", "GREY HERON"}, {"az", "AZ"},
        {"`{@[", "`{@["},  // the neighbours of a-z and A-Z
        {" two ", " TWO "}, {"1712", "1712"}, {"caf\xe9", "CAF\xe9"},       {"", ""},
    };
    // The pair is taken by value because normalizeAnswer changes its argument in place and `cases`
    // is const.
    for (auto [text, expected] : cases) {
        SCOPED_TRACE("\"" + text + "\"");
        normalizeAnswer(text);
        EXPECT_EQ(text, expected);
    }
}

// A run of `q` questions whose last one has `t` text lines, `h` choice lines
// and the answer `answer`; the others have neither text nor choices. Its
// round asks question q in slot 1.
std::unique_ptr<TestRun> runAsking(InMemoryRun& io, int q, int t, int h,
                                   const std::string& answer = "B") {
    // Each filler question is four lines with the answer A. The AA that opens a question also
    // closes the one before, so only the last question needs a closing AA. For q = 2, t = 1, h = 2
    // the lines are AA, QQ, CC, A, AA, text 1, QQ, A) choice, B) choice, CC, the answer, AA.
    std::vector<std::string> lines;
    for (int k = 1; k < q; ++k) lines.insert(lines.end(), {"AA", "QQ", "CC", "A"});
    lines.push_back("AA");
    for (int j = 1; j <= t; ++j) lines.push_back("text " + std::to_string(j));
    lines.push_back("QQ");
    for (int j = 1; j <= h; ++j)
        lines.push_back(std::string(1, static_cast<char>('A' + j - 1)) + ") choice");
    lines.insert(lines.end(), {"CC", answer, "AA"});
    auto run = runWithLines(lines);
    EXPECT_EQ(indexQuestions(*run), FileVerdict::accepted);
    // Slot 1 takes question q and the other slots take 1 to q - 1 in turn, so each question has
    // exactly one slot: q = 3 gives the order 3, 1, 2. Setting the order directly keeps chance out
    // of the cases.
    for (int slot = 1; slot <= q; ++slot) run->orderAt(slot) = slot == 1 ? q : slot - 1;
    arrangeRound(*run);
    io.console.clearScreen();
    return run;
}

// Asks slot 1 of `run`, typing the answers in turn when the program waits for
// one; returns the screen of every wait.
std::vector<Screen> askWith(InMemoryRun& io, TestRun& run, std::vector<std::string> answers) {
    std::vector<Screen> seen;
    // The handler keeps the answers and its own position in them, hence the mutable lambda. It
    // stores the screen before it types, so seen[i] is the wait that answers[i] ends, and the
    // added \r acts as Enter. Once the answers are used up it only records.
    io.display.onStarved([answers = std::move(answers), &seen,
                          next = std::size_t{0}](MemoryDisplay& display) mutable {
        seen.push_back(display.screen());
        if (next < answers.size()) display.type(answers[next++] + "\r");
    });
    askQuestion(io.context, run, 1);
    return seen;
}

// The expected rows follow from the sizes. The prompt is on row 13 + T + H, or 13 + T once T + H
// passes 10. The verdict is on row 14 + q + T + H, but never below 23, and the reveal is two rows
// further down with the same limit. For q = 3, T = 2, H = 2 that gives 17, 21 and 23; for q = 7, T
// = 2, H = 1 the verdict would be on row 24 and is held at 23.
struct RowCase {
    int q, t, h;
    int promptRow, feedbackRow, revealRow;
};

TEST(AskQuestionTest, PlacesPromptVerdictAndRevealByQuestionNumberAndSize) {
    const std::vector<RowCase> cases = {
        {1, 1, 2, 16, 18, 20},  {1, 0, 0, 13, 15, 17},  // no choices: the prompt on row T + 13
        {3, 2, 2, 17, 21, 23},   // q + T + H = 7: the reveal still two rows down
        {2, 3, 3, 19, 22, 23},   // q + T + H = 8: the reveal on row 23
        {7, 2, 1, 16, 23, 23},   // q + T + H = 10: both on row 23
        {1, 4, 6, 23, 23, 23},   // T + H = 10: the prompt on the last row
        {1, 5, 6, 18, 23, 23},   // T + H = 11: the prompt among the choices
        {40, 0, 1, 14, 23, 23},  // a late question reaches row 23 at once
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE("q " + std::to_string(c.q) + ", T " + std::to_string(c.t) + ", H " +
                     std::to_string(c.h));
        InMemoryRun io;
        auto run = runAsking(io, c.q, c.t, c.h);
        run->question(c.q).misses = 1;  // so that this miss is the second
        const std::vector<Screen> seen = askWith(io, *run, {"wrong"});

        ASSERT_GE(seen.size(), 1u);
        EXPECT_EQ(seen[0].rowText(c.promptRow).substr(24, 19), "Type your answer ? ");
        EXPECT_EQ(seen[0].at(c.promptRow, 25).fg, 9);
        EXPECT_EQ(seen[0].cursorRow(), c.promptRow);
        EXPECT_EQ(seen[0].cursorColumn(), 44);

        const auto& pauses = io.display.pauses();
        ASSERT_EQ(pauses.size(), 2u);
        EXPECT_EQ(pauses[0].screen.rowText(c.feedbackRow).substr(24, 25),
                  "Sorry. That is incorrect.");
        EXPECT_EQ(pauses[0].screen.at(c.feedbackRow, 25).fg, 14);
        const std::string reveal = pauses[1].screen.rowText(c.revealRow).substr(24, 25);
        if (c.revealRow == c.feedbackRow) {
            // Written over the verdict, whose last character stays visible.
            EXPECT_EQ(reveal, "The correct answer was B.");
        } else {
            EXPECT_EQ(reveal, "The correct answer was B ");
        }
        EXPECT_EQ(pauses[1].screen.at(c.revealRow, 25).fg, 14);
        EXPECT_EQ(pauses[1].screen.at(c.revealRow, 48).fg, 20);
    }
}

// Text lines start on row 11, and after one blank row come the choices, from row 15 here. The
// width for centring is 78: the 18 characters of the first line leave (78 - 18) / 2 = 30 blanks
// before it, and the line of 78 starts at column 1. The empty text line and XXX keep their rows;
// "xxx " has a trailing blank, so it is no placeholder and is printed.
TEST(AskQuestionTest, ShowsTextCentredAndChoicesWithPlaceholdersLeftBlank) {
    InMemoryRun io;
    auto run = runWithLines({"AA", "Where was he born?", "", std::string(78, '='), "QQ",
                             "A) Varnholt", "XXX", "xxx ", "B) Brennick", "CC", "b", "AA"});
    EXPECT_EQ(indexQuestions(*run), FileVerdict::accepted);
    // With a single question, slot 1 can only hold question 1, whatever io.random yields.
    startRound(*run, io.clock, io.random);
    io.console.clearScreen();
    const std::vector<Screen> seen = askWith(io, *run, {"B"});

    ASSERT_GE(seen.size(), 1u);
    expectScreen(seen[0], R"(










                              Where was he born?

==============================================================================

                   A) Varnholt

                   xxx
                   B) Brennick

                        Type your answer ?





)");
    expectColors(seen[0], R"(










..............................EEEEE.EEE.EE.EEEEE

EEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEE

...................44.44444444

...................444
...................44.44444444

........................9999.9999.999999.9





)");
}

// The tunes are compared as whole log entries, so a change to a single note in the program fails
// the verdict tests.
const std::string kRightTuneLog = "tune o3 t230 f a c e g b d";
const std::string kWrongTuneLog = "tune o2 d8 d8 d8 o1 b-2";

// One pause after the answer: the row written just before it (from column 25)
// and how long it lasts.
struct PauseShown {
    // The text is given without the 24 blanks that precede it on the row; the check adds them
    // back.
    int row;
    std::string text;
    int seconds;
};

// The fields up to `typed` set the case up and those after it are the expected state. missesBefore
// is written straight into the record, so a later attempt can be tested without playing the
// earlier ones.
struct VerdictCase {
    const char* name;
    int q, t, h;  // the question asked, its text and choice lines
    std::string answer;
    int missesBefore;
    std::string typed;
    // After the answer:
    bool right;
    int firstTryCount;
    int remainingCount;
    std::vector<std::string> log;
    std::vector<PauseShown> pauses;
};

TEST(AskQuestionTest, JudgesTheAnswerCountsItAndShowsTheVerdictsWithTheirTunesAndPauses) {
    const std::vector<VerdictCase> cases = {
        {"right at the first try",
         2,
         1,
         2,
         "b",
         0,
         "B",
         true,
         1,
         1,
         {kRightTuneLog, "pause"},
         {{19, "Very good.", 2}}},
        {"right after a miss: not a first try",
         1,
         1,
         0,
         "Word",
         1,
         "wORD",
         true,
         0,
         0,
         {kRightTuneLog, "pause"},
         {{16, "Very good.", 2}}},
        {"a first miss: the verdict alone",
         1,
         1,
         2,
         "B",
         0,
         "A",
         false,
         0,
         1,
         {kWrongTuneLog, "pause"},
         {{18, "Sorry. That is incorrect.", 2}}},
        {"a third miss: the answer revealed, normalised",
         1,
         1,
         0,
         "grey heron",
         2,
         "grey hen",
         false,
         0,
         1,
         {kWrongTuneLog, "pause", "pause"},
         {{16, "Sorry. That is incorrect.", 2}, {18, "The correct answer was GREY HERON", 3}}},
    };
    for (const VerdictCase& c : cases) {
        SCOPED_TRACE(c.name);
        InMemoryRun io;
        auto run = runAsking(io, c.q, c.t, c.h, c.answer);
        run->question(c.q).misses = c.missesBefore;
        askWith(io, *run, {c.typed});

        const QuestionRecord& record = run->question(c.q);
        EXPECT_EQ(record.pending, !c.right);
        EXPECT_EQ(record.misses, c.missesBefore + (c.right ? 0 : 1));
        EXPECT_EQ(run->firstTryCount, c.firstTryCount);
        EXPECT_EQ(run->remainingCount, c.remainingCount);
        EXPECT_EQ(io.log, c.log);
        const auto& pauses = io.display.pauses();
        ASSERT_EQ(pauses.size(), c.pauses.size());
        for (std::size_t i = 0; i < pauses.size(); ++i) {
            const PauseShown& shown = c.pauses[i];
            EXPECT_EQ(trimmedRow(pauses[i].screen, shown.row), std::string(24, ' ') + shown.text);
            EXPECT_EQ(pauses[i].screen.at(shown.row, 25).fg, 14);
            EXPECT_GE(pauses[i].ms, shown.seconds * 1000);
            EXPECT_LT(pauses[i].ms, shown.seconds * 1000 + 100);
        }
        if (c.pauses.size() == 2) {
            // The revealed answer blinks in red.
            EXPECT_EQ(pauses[1].screen.at(c.pauses[1].row, 48).fg, 20);
        }
        EXPECT_FALSE(screenShows(pauses.front().screen, "The correct answer was"))
            << "the verdict's pause shows no answer";
        EXPECT_EQ(trimmedRow(io.console.screen(), 2), "                       There are " +
                                                          std::to_string(c.remainingCount) +
                                                          " questions remaining");
        EXPECT_EQ(io.console.foreground(), 9) << "the remaining count's colour is left";
    }
}

// The tune holds the program, the verdict shown, until the player lets it go
// on; only then does the verdict's pause begin, so that the tune's last notes
// sound into it.
TEST(AskQuestionTest, TheVerdictsPauseBeginsWhenTheTuneLetsTheProgramGoOn) {
    struct Case {
        const char* typed;
        std::string verdict;
        std::string tuneLog;
    };
    for (const Case& c : {Case{"B", "Very good.", kRightTuneLog},
                          Case{"A", "Sorry. That is incorrect.", kWrongTuneLog}}) {
        SCOPED_TRACE(c.verdict);
        InMemoryRun io;
        io.music.holdAfterEachTune(io.clock, 1500);
        auto run = runAsking(io, 1, 1, 2);
        askWith(io, *run, {c.typed});
        EXPECT_EQ(io.log, (std::vector<std::string>{c.tuneLog, "pause", "pause"}));
        const auto& pauses = io.display.pauses();
        ASSERT_EQ(pauses.size(), 2u);
        EXPECT_EQ(pauses[0].ms, 1500);  // the tune's hold
        EXPECT_TRUE(screenShows(pauses[0].screen, c.verdict));
        EXPECT_TRUE(pauses[1].screen == pauses[0].screen);
        EXPECT_NEAR(static_cast<double>(pauses[1].ms), 2000, 55);
    }
}

// The question, the prompt and the verdict must all be gone by the time askQuestion returns. The
// wording has no singular, so one question left still reads "1 questions".
TEST(AskQuestionTest, AfterTheVerdictTheScreenShowsOnlyTheRemainingCount) {
    InMemoryRun io;
    auto run = runAsking(io, 2, 1, 2, "b");
    askWith(io, *run, {"B"});
    expectScreen(io.console.screen(), R"(

                       There are 1 questions remaining























)");
    // The number has a different colour from the words around it, and the colour changes back for
    // the rest of the line.
    expectColors(io.console.screen(), R"(

                       99999.999.4.999999999.999999999























)");
}

// Three waits for three typed lines show that the prompt returns after "" and after a line of
// blanks. It stays on row 16 = 13 + 1 + 2 and row 17 stays empty, so a player who presses Enter
// many times does not push the screen down.
TEST(AskQuestionTest, AnEmptyAnswerIsAskedAgainInPlace) {
    InMemoryRun io;
    auto run = runAsking(io, 1, 1, 2);
    const std::vector<Screen> seen = askWith(io, *run, {"", "    ", "b"});

    ASSERT_EQ(seen.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE("prompt " + std::to_string(i + 1));
        EXPECT_EQ(trimmedRow(seen[i], 16), "                        Type your answer ?");
        EXPECT_EQ(trimmedRow(seen[i], 17), "");
        EXPECT_EQ(seen[i].cursorRow(), 16);
        EXPECT_EQ(seen[i].cursorColumn(), 44);
    }
    EXPECT_FALSE(run->question(1).pending);
    EXPECT_EQ(io.log.front(), "tune o3 t230 f a c e g b d") << "judged once, right";
}

// Blanks around an unquoted answer are dropped before the comparison, so typing " two " gives
// "two" and misses the stored " two ". Quotes keep the blanks, and letter case is still ignored
// inside them.
TEST(AskQuestionTest, AStoredBlankIsMatchedOnlyInsideQuotes) {
    for (const auto& [typed, right] :
         {std::pair{std::string("two"), false}, std::pair{std::string(" two "), false},
          std::pair{std::string("\" two \""), true}, std::pair{std::string("\" TWO \""), true}}) {
        SCOPED_TRACE("typed " + typed);
        InMemoryRun io;
        auto run = runAsking(io, 1, 1, 0, " two ");
        askWith(io, *run, {typed});
        EXPECT_EQ(!run->question(1).pending, right);
    }
}

// The comma makes "A, B" a refused line. Unlike an empty answer, it moves the prompt down: the
// message takes row 17 and the new prompt row 18. The refusal must not count as a miss, or the
// right answer that follows would no longer be a first try.
TEST(AskQuestionTest, ARefusedLineIsTypedAgainBeforeAnythingIsJudged) {
    InMemoryRun io;
    auto run = runAsking(io, 1, 1, 2);
    const std::vector<Screen> seen = askWith(io, *run, {"A, B", "B"});
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(trimmedRow(seen[1], 17), "Redo from start");
    EXPECT_EQ(trimmedRow(seen[1], 18), "Type your answer ?");
    EXPECT_FALSE(run->question(1).pending);
    EXPECT_EQ(run->question(1).misses, 0);
}

// The offsets must grow by the 3 text and 4 choice lines of the skipped question. The text printed
// beforehand makes a cleared screen noticeable, and `before` is a copy, so it stays as it was
// during the call.
TEST(AskQuestionTest, AnAnsweredQuestionOnlyMovesThePositionsOn) {
    InMemoryRun io;
    auto run = runAsking(io, 1, 3, 4);
    run->question(1).pending = false;
    io.console.printText("left alone", LineEnd::yes);
    const Screen before = io.console.screen();
    askQuestion(io.context, *run, 1);
    EXPECT_EQ(run->textOffset, 3);
    EXPECT_EQ(run->choiceOffset, 4);
    EXPECT_EQ(io.console.screen(), before);
    EXPECT_TRUE(io.log.empty());
}

// Each case goes one step too far. A line of 79 characters is wider than the 78 used for centring;
// 16 text lines from row 11 would end on row 26; with 3 text lines the choices start on row 15, so
// the twelfth would also land on row 26.
TEST(AskQuestionTest, AQuestionThatDoesNotFitTheScreenEndsTheProgram) {
    const std::vector<std::pair<const char*, std::vector<std::string>>> cases = {
        {"a text line of 79 characters", {"AA", std::string(79, 't'), "QQ", "CC", "B", "AA"}},
        {"16 text lines", {"AA", "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8", "9", "10",
                           "11", "12", "13", "14", "15", "16", "QQ", "CC", "B", "AA"}},
        {"the last choice below row 25", {"AA", "1", "2", "3", "QQ", "A", "B", "C",  "D", "E",
                                          "F",  "G", "H", "I", "J",  "K", "L", "CC", "B", "AA"}},
    };
    for (const auto& [name, lines] : cases) {
        SCOPED_TRACE(name);
        InMemoryRun io;
        auto run = runWithLines(lines);
        EXPECT_EQ(indexQuestions(*run), FileVerdict::accepted);
        startRound(*run, io.clock, io.random);
        EXPECT_TRUE(
            testing::failsWith([&] { askQuestion(io.context, *run, 1); }, "Illegal function call"));
    }
}

}  // namespace
}  // namespace quorvane
