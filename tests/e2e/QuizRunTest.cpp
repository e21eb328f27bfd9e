// One whole test on the real program: from the first question through a
// wrong and a right answer and a second round to the score and the menu.
#include "ProgramFixture.hpp"

namespace quorvane::e2e {
namespace {

// Two questions alike in shape (one text line, two choices), so both put the
// prompt on row 16; the asking order is random, so the test reads which one
// is shown.
struct Asked {
    int number;  // in the file
    const char* word;
    const char* rightAnswer;  // typed in lower case; the file holds upper case
};
constexpr Asked kColour{1, "colour", "b"};
constexpr Asked kNumber{2, "number", "a"};

const std::vector<Question> kQuestions = {
    {{"Which of these is a colour?"}, {"A) Seven", "B) Green"}, "B"},
    {{"Which of these is a number?"}, {"A) Seven", "B) Green"}, "A"},
};

constexpr int kTextColumn = 26;  // (80 - 27) / 2, rounded down
constexpr int kPromptRow = 16;   // 1 text line + 2 choices + 13

class QuizRun : public ProgramTest {
  protected:
    // Waits for a question at the prompt under the remaining-count line
    // `topLine` (row 1 before the first answer, row 2 after); returns which.
    const Asked* waitForQuestion(int topRow, int topCol, const std::string& topLine) {
        const auto shown = term().waitUntil(
            "a question under \"" + topLine + "\", waiting for the answer", [&](const VtScreen& s) {
                return s.hasText(topRow, topCol, topLine) &&
                       s.hasText(kPromptRow, 25, "Type your answer ? ") && s.cursorVisible &&
                       s.cursor == Position{kPromptRow, 44};
            });
        EXPECT_TRUE(shown);
        if (!shown) {
            return nullptr;
        }
        const VtScreen s = term().screen();
        const Asked* asked =
            s.row(11).find(kColour.word) != std::string::npos ? &kColour : &kNumber;
        const Question& q = kQuestions[static_cast<std::size_t>(asked->number - 1)];
        EXPECT_TRUE(shownIn(s, 11, kTextColumn, q.text[0], 14));
        EXPECT_TRUE(s.rowIsBlank(12)) << s.dump();
        EXPECT_TRUE(shownIn(s, 13, 20, q.choices[0], 4));
        EXPECT_TRUE(shownIn(s, 14, 20, q.choices[1], 4));
        EXPECT_TRUE(s.rowIsBlank(15)) << s.dump();
        EXPECT_TRUE(shownIn(s, kPromptRow, 25, "Type your answer ? ", 9));
        return asked;
    }

    // Types an answer and waits for the verdict on the question's own row.
    void answer(const Asked& asked, const std::string& typed, const std::string& verdict) {
        term().type(typed);
        term().press(VtKey::Enter);
        const int feedbackRow = asked.number + 1 + 2 + 14;
        ASSERT_TRUE(term().waitForText(feedbackRow, 25, verdict));
        const VtScreen s = term().screen();
        EXPECT_TRUE(shownIn(s, feedbackRow, 25, verdict, 14));
        EXPECT_TRUE(s.hasText(kPromptRow, 25, "Type your answer ? " + typed + " ")) << s.dump();
        EXPECT_FALSE(s.contains("The correct answer was")) << "never after a first miss";
    }

    void expectRemaining(int count) {
        const VtScreen s = term().screen();
        EXPECT_TRUE(shownIn(s, 2, 24, "There are", 9));
        EXPECT_TRUE(shownIn(s, 2, 34, std::to_string(count), 4));
        EXPECT_TRUE(shownIn(s, 2, 36, "questions remaining", 9));
    }
};

TEST_F(QuizRun, FromTheFirstQuestionToTheScoreAndBackToTheMenu) {
    // Any accepted total serves any test: the third test with the first total.
    writeQuestionFile("quest3", kQuestions);
    start();
    ASSERT_TRUE(waitForMainMenu());
    term().type("c");

    const Asked* first = waitForQuestion(1, 1, "There are 2 questions in this test");
    ASSERT_NE(first, nullptr);
    {
        const VtScreen s = term().screen();
        EXPECT_TRUE(shownIn(s, 1, 1, "There are", 14));
        EXPECT_TRUE(shownIn(s, 1, 11, "2", 20));
        EXPECT_TRUE(shownIn(s, 1, 13, "questions in this test", 14));
    }
    ASSERT_NO_FATAL_FAILURE(answer(*first, "z", "Sorry. That is incorrect."));

    const Asked* second = waitForQuestion(2, 24, "There are 2 questions remaining");
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first) << "each question once per round";
    expectRemaining(2);
    ASSERT_NO_FATAL_FAILURE(answer(*second, second->rightAnswer, "Very good."));

    // Second round: only the question missed.
    const Asked* again = waitForQuestion(2, 24, "There are 1 questions remaining");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again, first);
    expectRemaining(1);
    ASSERT_NO_FATAL_FAILURE(answer(*again, first->rightAnswer, "Very good."));

    // One of two right at the first try.
    ASSERT_TRUE(term().waitForText(16, 20, "Your score was 50 % correct on first try"));
    {
        const VtScreen s = term().screen();
        EXPECT_TRUE(shownIn(s, 14, 20, "YOU HAVE SUCCESSFULLY COMPLETED THE TEST", 1));
        EXPECT_TRUE(shownIn(s, 16, 20, "Your score was", 5));
        EXPECT_TRUE(shownIn(s, 16, 35, "50", 30));
        EXPECT_TRUE(shownIn(s, 16, 38, "% correct on first try", 5));
    }
    ASSERT_TRUE(term().waitForText(23, 25, "Press Any Key To Continue"));
    {
        const VtScreen s = term().screen();
        EXPECT_TRUE(shownIn(s, 23, 25, "Press Any Key To Continue", 14));
        EXPECT_FALSE(s.contains("CONGRATULATIONS")) << s.dump();
        EXPECT_FALSE(s.contains("Your score was")) << "the score is cleared first:\n" << s.dump();
    }
    term().press(VtKey::F5);  // any key, a function key too
    ASSERT_TRUE(waitForMainMenu());
}

}  // namespace
}  // namespace quorvane::e2e
