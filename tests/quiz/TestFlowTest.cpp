// Whole tests on the in-memory console, rounds and the final score.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/PcColor.hpp"
#include "quiz/Asking.hpp"
#include "quiz/QuestionFile.hpp"
#include "quiz/TestFlow.hpp"
#include "support/QuizSupport.hpp"
#include "system/ProgramEnd.hpp"

namespace quorvane {
namespace {

using testing::crlfLines;
using testing::expectColors;
using testing::expectScreen;
using testing::InMemoryRun;
using testing::paddedTo;
using testing::runWithLines;
using testing::ScratchDirectory;
using testing::screenShows;

TEST(FirstTryScoreTest, IsTheIntegerPartOfThePercentage) {
    struct Case {
        int firstTry, n, score;
    };
    // 29 of 50 is the case that catches floating point: 29.0 / 50 * 100 comes out just below 58
    // and would be cut to 57. 28 of 29 is about 96.55 and must not be rounded up.
    for (const Case& c :
         {Case{1, 3, 33}, Case{2, 3, 66}, Case{29, 50, 58}, Case{28, 29, 96}, Case{0, 1, 0},
          Case{0, 29, 0}, Case{0, 90, 0}, Case{89, 90, 98}, Case{1, 90, 1}}) {
        SCOPED_TRACE(std::to_string(c.firstTry) + " of " + std::to_string(c.n));
        EXPECT_EQ(firstTryScore(c.firstTry, c.n), c.score);
    }
    for (int n = 1; n <= kMaxQuestions; ++n) {
        SCOPED_TRACE("n = " + std::to_string(n));
        EXPECT_EQ(firstTryScore(n, n), 100);
        for (int firstTry = 0; firstTry < n; ++firstTry) {
            const int score = firstTryScore(firstTry, n);
            // Together the two bounds pin the score to the whole part of 100 * firstTry / n. For 2
            // of 3, 66 * 3 = 198 is at most 200, and 67 * 3 = 201 is above it.
            ASSERT_LE(score * n, 100 * firstTry) << firstTry;
            ASSERT_GT((score + 1) * n, 100 * firstTry) << firstTry;
            ASSERT_LT(score, 100) << "only all questions at the first try make 100";
        }
    }
}

// Three questions. The generator's start state and the clock at noon ask them
// in the order 2, 3, 1 in the first round.
// clang-format off
const std::string kThreeQuestions = crlfLines({
    "AA", "Where was Quorvane born?", "QQ", "A) Varnholt", "B) Brennick", "CC", "B",
    "AA", "Name the ship that took him", "to the Merrow Isles.", "QQ", "CC", "Grey Heron",
    "AA", "In which year did he die?", "QQ", "A) 1789", "XXX", "B) 1791", "CC", "a",
    "AA",
});
// clang-format on

const std::string kRight = "tune " + std::string(kRightTune);
// Entries of io.log that tell the two verdicts apart: a wrong answer logs this tune, a right one
// the other, each ahead of its pause.
const std::string kWrong = "tune " + std::string(kWrongTune);

// Plays a learner who answers each question from a script, and keeps the
// screen of every moment the program waits for a key.
class ScriptedTest : public ::testing::Test {
  protected:
    // Index 1 belongs to quest2, so the padding aims at the content total accepted for that name.
    // This has to run before runTest, since the callback set here is what answers the questions.
    void SetUp() override {
        scratch.write("quest2", paddedTo(acceptedTotals[1], kThreeQuestions));
        io.display.onStarved([this](MemoryDisplay& display) { answer(display); });
    }

    // Stores the screen before anything else, so waits has one entry per call, including the calls
    // that type an empty answer or the final key.
    void answer(MemoryDisplay& display) {
        const Screen& screen = display.screen();
        waits.push_back(screen);
        if (screenShows(screen, "Press Any Key To Continue")) {
            io.log.push_back("key");
            display.type(finalKeys);
            return;
        }
        // The first text line of a question stands on row 11, and each of the three words occurs
        // in just one of the questions.
        const std::string text = screen.rowText(11);
        const int q = text.find("born") != std::string::npos   ? 1
                      : text.find("ship") != std::string::npos ? 2
                      : text.find("year") != std::string::npos ? 3
                                                               : 0;
        ASSERT_NE(q, 0) << "no question on the screen";
        // Question numbers start at 1, so a script carries an unused empty entry at index 0.
        // Answers are used up from the front, one per asking.
        std::vector<std::string>& answers = script[static_cast<std::size_t>(q)];
        // Fails instead of reading the front of an empty list when a question comes back more
        // often than its script foresees.
        ASSERT_FALSE(answers.empty()) << "question " << q << " asked once too often";
        io.log.push_back("answer " + std::to_string(q) + " '" + answers.front() + "'");
        display.type(answers.front() + "\r");
        answers.erase(answers.begin());
    }

    ScratchDirectory scratch;
    InMemoryRun io;
    std::vector<std::vector<std::string>> script;
    std::string finalKeys = " ";
    std::vector<Screen> waits;
};

// The learner of the scenario: question 2 is missed twice before it is right,
// question 3 is right at once, question 1 is first left empty (asked again in
// place), then answered right.
class MissedQuestionsTest : public ScriptedTest {
  protected:
    // The whole test is played here, and the test bodies then look only at the recorded log,
    // screens and pauses. The base SetUp has to come first, as it writes the file and installs the
    // callback.
    void SetUp() override {
        ScriptedTest::SetUp();
        script = {{}, {"", "b"}, {"grey hen", "Gray Heron", "grey heron"}, {"A"}};
        runTest(io.context, "quest2");
        // Three verdicts in round 1, a verdict and the reveal in round 2, a verdict in round 3 and
        // the score make 7. A fatal failure here keeps the test body from running, so the bodies
        // may index pauses up to 6.
        ASSERT_EQ(io.display.pauses().size(), 7u);
    }
    const std::vector<MemoryDisplay::Pause>& pauses() const { return io.display.pauses(); }
};

// Comparing the whole log also fixes the order of answer, tune and pause. The empty answer to
// question 1 is followed by neither tune nor pause: it is not judged.
TEST_F(MissedQuestionsTest, ComeBackInLaterRoundsUntilAllAreAnswered) {
    // clang-format off
    const std::vector<std::string> expectedLog = {
        // round 1: every question
        "answer 2 'grey hen'", kWrong, "pause",
        "answer 3 'A'", kRight, "pause",
        "answer 1 ''", "answer 1 'b'", kRight, "pause",
        // round 2: only the missed question; its second miss reveals the answer
        "answer 2 'Gray Heron'", kWrong, "pause", "pause",
        // round 3
        "answer 2 'grey heron'", kRight, "pause",
        // the score, then the key
        "pause", "key"};
    // clang-format on
    EXPECT_EQ(io.log, expectedLog);
}

TEST_F(MissedQuestionsTest, TheFirstQuestionShowsUnderTheCountLineOfTheLoading) {
    expectScreen(waits.at(0), R"(
There are 3 questions in this test









                         Name the ship that took him
                             to the Merrow Isles.


                        Type your answer ?










)");
    // Each mark stands in the column of the character it colours, with dots under the blanks. The
    // number in the count line has a mark of its own.
    expectColors(waits.at(0), R"(
EEEEE.EEE.k.EEEEEEEEE.EE.EEEE.EEEE









.........................EEEE.EEE.EEEE.EEEE.EEEE.EEE
.............................EE.EEE.EEEEEE.EEEEEE


........................9999.9999.999999.9










)");
}

TEST_F(MissedQuestionsTest, AWrongVerdictLandsOnARowThatCountsTheQuestionNumber) {
    // 2 + 2 + 0 + 14: the question's number takes part in its row.
    const auto& pauses = this->pauses();
    // The terms are the question number, its text lines, its choice lines and a fixed 14, which
    // makes row 18. The same question under another number would get its verdict on another row.
    expectScreen(pauses[0].screen, R"(
There are 3 questions in this test









                         Name the ship that took him
                             to the Merrow Isles.


                        Type your answer ? grey hen


                        Sorry. That is incorrect.







)");
}

TEST_F(MissedQuestionsTest, AfterAMissTheCountStaysAndAPlaceholderIsABlankRow) {
    // waits[1] is the first asking after the miss. The count now stands on row 2 and is still 3,
    // as only a right answer lowers it. The placeholder keeps row 14 free between the choices on
    // rows 13 and 15.
    expectScreen(waits.at(1), R"(

                       There are 3 questions remaining








                          In which year did he die?

                   A) 1789

                   B) 1791

                        Type your answer ?








)");
}

TEST_F(MissedQuestionsTest, ARightVerdictLandsOnItsRowInYellow) {
    // 3 + 1 + 3 + 14 for question 3.
    EXPECT_EQ(testing::trimmedRow(pauses()[1].screen, 21), "                        Very good.");
    // The 3 choice lines in the sum include the placeholder, which takes a row although it shows
    // nothing.
    EXPECT_EQ(pauses()[1].screen.at(21, 25).fg, pc::kYellow);
}

TEST_F(MissedQuestionsTest, AnEmptyAnswerIsAskedAgainInPlaceUnderTheNewCount) {
    EXPECT_EQ(testing::trimmedRow(waits.at(2), 2),
              "                       There are 2 questions remaining");
    // waits[3] is the second asking of question 1, after the empty answer. The prompt is on row
    // 16, and the blank row below it shows that no further prompt was opened there.
    EXPECT_EQ(testing::trimmedRow(waits.at(3), 16), "                        Type your answer ?");
    EXPECT_EQ(testing::trimmedRow(waits.at(3), 17), "");
}

TEST_F(MissedQuestionsTest, TheSecondMissOfAQuestionRevealsItsAnswerUpperCased) {
    // Round 2 holds only question 2.
    EXPECT_EQ(testing::trimmedRow(waits.at(4), 2),
              "                       There are 1 questions remaining");
    // pauses[3] belongs to the verdict and pauses[4] to the reveal, which leaves the verdict on
    // row 18 and adds the answer on row 20.
    const auto& pauses = this->pauses();
    expectScreen(pauses[4].screen, R"(

                       There are 1 questions remaining








                         Name the ship that took him
                             to the Merrow Isles.


                        Type your answer ? Gray Heron


                        Sorry. That is incorrect.

                        The correct answer was GREY HERON





)");
    expectColors(pauses[4].screen, R"(

                       99999.999.4.999999999.999999999








.........................EEEE.EEE.EEEE.EEEE.EEEE.EEE
.............................EE.EEE.EEEEEE.EEEEEE


........................9999.9999.999999.9.9999.99999


........................EEEEEE.EEEE.EE.EEEEEEEEEE

........................EEE.EEEEEEE.EEEEEE.EEE.kkkk.kkkkk





)");
    EXPECT_GE(pauses[4].ms, 3000);
}

TEST_F(MissedQuestionsTest, TheScoreIsTheShareRightAtTheFirstTry) {
    // 2 of 3.
    const auto& pauses = this->pauses();
    // Questions 1 and 3 count; question 2 does not, though it is right in the end. The empty
    // answer costs question 1 nothing. 200 / 3 is about 66.67 and is cut to 66.
    expectScreen(pauses[6].screen, R"(













                   YOU HAVE SUCCESSFULLY COMPLETED THE TEST

                   Your score was 66 % correct on first try









)");
    expectColors(pauses[6].screen, R"(













...................111.1111.111111111111.111111111.111.1111

...................5555.55555.555.uu.5.5555555.55.55555.555









)");
    EXPECT_GE(pauses[6].ms, 3000);
    // The upper bound allows a small overrun but would catch a longer wait.
    EXPECT_LT(pauses[6].ms, 3100);
}

TEST_F(MissedQuestionsTest, BelowAPerfectScoreOnlyTheKeyPromptFollows) {
    // The last entry of waits is the wait for the final key. The score has left the screen by
    // then, so the prompt stands alone.
    expectScreen(waits.back(), R"(






















                        Press Any Key To Continue


)");
    EXPECT_EQ(waits.back().at(23, 25).fg, pc::kYellow);
    // The prompt is written in yellow, so this checks that the console's colour is white again
    // once the test has ended.
    EXPECT_EQ(io.console.foreground(), pc::kWhite);
    EXPECT_FALSE(io.display.hasKeys()) << "the key is taken";
}

TEST_F(ScriptedTest, AllRightAtTheFirstTryIsOneRoundAndAPerfectScore) {
    // One answer per question is enough here: a second asking would fail in the callback. "GREY
    // HERON" also shows that a typed answer is compared without regard to case.
    script = {{}, {"B"}, {"GREY HERON"}, {"a"}};
    runTest(io.context, "quest2");

    // clang-format off
    const std::vector<std::string> expectedLog = {
        "answer 2 'GREY HERON'", kRight, "pause",
        "answer 3 'a'", kRight, "pause",
        "answer 1 'B'", kRight, "pause",
        // the score, the congratulation, then the key
        "pause", "pause", "key"};
    // clang-format on
    EXPECT_EQ(io.log, expectedLog);
    const auto& pauses = io.display.pauses();
    // Three verdicts, then the score at index 3 and the congratulation at index 4.
    ASSERT_EQ(pauses.size(), 5u);
    EXPECT_TRUE(screenShows(pauses[3].screen, "Your score was 100 % correct on first try"));
    expectScreen(pauses[4].screen, R"(

















              CONGRATULATIONS!!  YOU HAVE EARNED A PERFECT SCORE!







)");
    EXPECT_EQ(pauses[4].screen.at(18, 15).fg, 4);
    EXPECT_GE(pauses[4].ms, 3000);
    EXPECT_LT(pauses[4].ms, 3100);
    // Unlike the score, the congratulation stays on the screen while the prompt on row 23 waits
    // for its key.
    expectScreen(waits.back(), R"(

















              CONGRATULATIONS!!  YOU HAVE EARNED A PERFECT SCORE!




                        Press Any Key To Continue


)");
}

TEST_F(ScriptedTest, KeysTypedAheadEndTheFinalWaitAndTheSecondIsLeftForTheMenu) {
    // The last answer comes with two more keys: the first ends the wait after
    // the score at once, the second stays typed ahead.
    io.display.onStarved([this](MemoryDisplay& display) {
        const std::string text = display.screen().rowText(11);
        waits.push_back(display.screen());
        // This callback takes the place of the one from SetUp, so no script is needed. Question 1
        // is asked last, and only its answer brings the two extra keys.
        if (text.find("born") != std::string::npos) {
            display.type("B\r");
            display.press(Key::extended(keys::kF1));
            display.type("a");
        } else {
            display.type(text.find("ship") != std::string::npos ? "grey heron\r" : "A\r");
        }
    });
    runTest(io.context, "quest2");
    // One wait for each question; a fourth would mean that F1 had not ended the final wait.
    EXPECT_EQ(waits.size(), 3u) << "no wait for the final key";
    ASSERT_TRUE(io.display.hasKeys());
    EXPECT_EQ(io.console.pollKey(), Key::character('a'));
}

// Ctrl-C typed during a verdict's pause drops the answer typed ahead of it,
// so the next answer line takes it at once and the program stops there.
TEST_F(ScriptedTest, CtrlCTypedDuringAPauseStopsTheNextAnswerLineBeforeTheKeysAheadOfIt) {
    // Question 2 is asked first and B is wrong for it, so the run stops after a single miss and
    // the other entries stay unused.
    script = {{}, {"B"}, {"B"}, {"B"}};
    // Takes the place of the handler that logs pauses, so it has to log the pause itself for the
    // count below.
    io.display.onPause([this] {
        io.log.push_back("pause");
        io.display.type("A\r");
        io.display.press(Key::character(keys::kCtrlC));
    });
    EXPECT_THROW(runTest(io.context, "quest2"), BreakStop);
    ASSERT_EQ(std::count(io.log.begin(), io.log.end(), "pause"), 1) << "a second answer judged";
    // An A behind the prompt would mean that the answer typed ahead had still reached the answer
    // line.
    EXPECT_EQ(io.console.screen().rowText(io.console.screen().cursorRow()).find("? A"),
              std::string::npos);
    // Ctrl-C is used up as well as the keys typed before it.
    EXPECT_FALSE(io.display.hasKeys());
}

TEST(ShowScoreTest, TwentyNineOfFiftyIsFiftyEight) {
    InMemoryRun io;
    auto run = runWithLines({});
    run->questionCount = 50;
    run->firstTryCount = 29;
    // Queued beforehand because no callback is installed here to answer the final wait. A score of
    // 58 brings no congratulation, so there is just one pause.
    io.display.type("x");
    showScore(io.context, *run);
    ASSERT_EQ(io.display.pauses().size(), 1u);
    EXPECT_EQ(testing::trimmedRow(io.display.pauses()[0].screen, 16),
              "                   Your score was 58 % correct on first try");
}

}  // namespace
}  // namespace quorvane
