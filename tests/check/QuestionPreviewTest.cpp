// A question shown as the learner sees it: the quiz's own screen, and the rows
// where the verdicts and the right answer land, which move with the question's
// number in the file.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "check/QuestionPreview.hpp"

namespace quorvane {
namespace {

using Lines = std::vector<std::string>;

Lines withQuestions(const std::vector<Lines>& questions) {
    Lines lines{"Title line"};
    for (const Lines& q : questions) lines.insert(lines.end(), q.begin(), q.end());
    lines.push_back("AA");
    return lines;
}

const Lines kOneAndOne{"AA", "What is one and one?", "QQ", "A) Two", "B) Three", "CC", "A"};
// The answer is in lower case on purpose: the reveal is expected to show it as "A".
const Lines kColour{"AA", "Which is a colour?", "QQ", "A) Red", "B) Fish", "CC", "a"};
const Lines kSeason{"AA",        "Which of these is a season?",
                    "Pick one.", "QQ",
                    "A) Winter", "B) Monday",
                    "C) Noon",   "D) March",
                    "CC",        "A"};

// Question 3 has 2 text lines and 4 choices: 3 + 2 + 4 puts the verdict and the
// reveal both on row 23, the reveal over the verdict.
TEST(QuestionPreviewTest, ShowsTheScreenAndWhereEachAnswerWrites) {
    const QuestionPreview preview =
        previewQuestion(withQuestions({kOneAndOne, kColour, kSeason}), 3);
    // One printed row: the number in three places, then the text filled up to 80 columns between
    // bars. A text of more than 80 characters would make the subtraction wrap round, so keep them
    // shorter.
    const auto row = [&](int number, const std::string& text) {
        const std::string label = (number < 10 ? "  " : " ") + std::to_string(number);
        return label + "|" + text + std::string(80 - text.size(), ' ') + "|\n";
    };
    std::string expected =
        "seasons: question 3, from line 16, as the learner sees it when it is asked first\n"
        "   |         1         2         3         4         5         6         7         8|\n"
        "   |12345678901234567890123456789012345678901234567890123456789012345678901234567890|\n";
    // Rows not listed are expected blank. Text lines are centred, starting at column (80 - length)
    // / 2 rounded down: 27 characters start at column 26, the 9 of "Pick one." at 35. A blank row
    // parts the text, the choices and the prompt, which is how two text lines and four choices
    // bring the prompt to row 19.
    const std::map<int, std::string> shown{
        {1, "There are 3 questions in this test"},
        {11, "                         Which of these is a season?"},
        {12, "                                  Pick one."},
        {14, "                   A) Winter"},
        {15, "                   B) Monday"},
        {16, "                   C) Noon"},
        {17, "                   D) March"},
        {19, "                        Type your answer ?"},
    };
    for (int r = 1; r <= 25; ++r) expected += row(r, shown.count(r) ? shown.at(r) : "");
    // The marks stand under the words of "Sorry. That is incorrect.", which the reveal overwrites
    // on the same row; the gaps between them are the blanks between its words.
    expected +=
        "The answer is typed at row 19, column 44.\n"
        "The rows each answer changes (they depend on the question's number in the file, 3):\n"
        "a right answer:\n" +
        row(23, "                        Very good.") + "a wrong answer:\n" +
        row(23, "                        Sorry. That is incorrect.") +
        "a second wrong answer, and each later one:\n" +
        row(23, "                        The correct answer was A.") +
        "   |                        ^^^^^^ ^^^^ ^^ ^^^^^^^^^                                |\n"
        "\"^\" marks text already on the screen that the verdict or the reveal writes over.\n";
    EXPECT_EQ(previewText(preview, "seasons"), expected);
}

// The first row from the top that holds the text, or 0 if none does. Rows count from 1, so 0 can't
// equal an expected row and a missing text fails the comparison.
int rowShowing(const Screen& screen, const std::string& text) {
    for (int row = 1; row <= Screen::kRows; ++row) {
        if (screen.rowText(row).find(text) != std::string::npos) return row;
    }
    return 0;
}

// The same question (1 text line, 2 choices) as question 1, 2, ... of its file:
// its prompt stays on row 16 while the verdict and the reveal move down to 23.
TEST(QuestionPreviewTest, VerdictRowsMoveWithTheQuestionsNumber) {
    // The verdict's row is 14 + number + text lines + choices, at most 23: question 2 gives 14 + 2
    // + 1 + 2 = 19. The reveal is two rows lower with the same limit, so for question 5 it stops
    // at 23, one row below the verdict on 22, and from question 6 on both share row 23.
    const struct {
        int number;
        int verdictRow;
        int revealRow;
    } cases[] = {{1, 18, 20}, {2, 19, 21}, {4, 21, 23}, {5, 22, 23}, {6, 23, 23}, {8, 23, 23}};
    for (const auto& c : cases) {
        SCOPED_TRACE("question " + std::to_string(c.number));
        // Copies of one question fill the file and the last is previewed, so nothing but the
        // number differs between cases.
        std::vector<Lines> questions(static_cast<std::size_t>(c.number), kColour);
        const QuestionPreview preview = previewQuestion(withQuestions(questions), c.number);
        EXPECT_EQ(rowShowing(preview.asked, "Type your answer ?"), 16);
        // Fatal, since the outcomes are dereferenced below and may be absent.
        ASSERT_TRUE(preview.right && preview.wrong && preview.secondWrong);
        EXPECT_EQ(rowShowing(preview.right->after.back(), "Very good."), c.verdictRow);
        EXPECT_EQ(rowShowing(preview.wrong->after.back(), "Sorry. That is incorrect."),
                  c.verdictRow);
        ASSERT_EQ(preview.secondWrong->after.size(), 2u) << "the verdict's pause, the reveal's";
        EXPECT_EQ(rowShowing(preview.secondWrong->after.back(), "The correct answer was A"),
                  c.revealRow);
    }
}

// An empty answer, or one holding a tab (the answer line takes no tab), can
// never be typed: the preview shows no right answer rather than a wrong one's.
TEST(QuestionPreviewTest, AnAnswerThatNoTypingMatchesHasNoRightOutcome) {
    const struct {
        const char* name;
        const char* answer;
    } cases[] = {{"empty", ""}, {"holding a tab", "Lake\tCastrel"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Lines question{"AA", "Which answer?", "QQ", "A) a", "CC", c.answer};
        const QuestionPreview preview = previewQuestion(withQuestions({question}), 1);
        EXPECT_FALSE(preview.right);
        // The other outcomes remain: whatever is typed at such a question counts as wrong.
        ASSERT_TRUE(preview.wrong);
        EXPECT_NE(previewText(preview, "f").find("a right answer: none"), std::string::npos);
    }
}

TEST(QuestionPreviewTest, AnswersWithBlanksOrCommasAreTypedAsTheyStand) {
    // No choices, so the whole answer line has to be typed, with its comma and its trailing blank.
    const Lines comma{"AA", "Who?", "QQ", "CC", "Smith, John "};
    const QuestionPreview preview = previewQuestion(withQuestions({comma}), 1);
    ASSERT_TRUE(preview.right);
    // One text line and no choices put question 1's verdict on 14 + 1 + 1 + 0 = 16.
    EXPECT_EQ(rowShowing(preview.right->after.back(), "Very good."), 16);
}

TEST(QuestionPreviewTest, AQuestionBeyondTheScreenStopsWhereTheQuizStops) {
    // Centred like the other texts, 79 characters would start at column (80 - 79) / 2 = 0, left of
    // the screen's first column.
    const Lines tooWide{"AA", std::string(79, 'x'), "QQ", "A) a", "CC", "A"};
    const QuestionPreview preview = previewQuestion(withQuestions({kColour, tooWide}), 2);
    EXPECT_EQ(preview.failure, "Illegal function call");
    // What was written before the stop is kept: the top line is already there when the text line
    // fails.
    EXPECT_EQ(rowShowing(preview.asked, "There are 2 questions in this test"), 1);
    EXPECT_FALSE(preview.right || preview.wrong || preview.secondWrong);
    const std::string text = previewText(preview, "f");
    EXPECT_NE(text.find("The quiz stops here with \"Illegal function call\""), std::string::npos);
}

}  // namespace
}  // namespace quorvane
