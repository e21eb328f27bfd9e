// An author's draft played by quorvane-check --play: the quiz's own test on the
// real terminal, without the menu and whatever its content total, with the
// preview's line on row 25 (on a terminal of 24 rows, the lowest blank row).
#include "ProgramFixture.hpp"
#include "app/Program.hpp"
#include "support/QuestionFiles.hpp"

namespace quorvane::e2e {
namespace {

// Two questions alike in shape (one text line, two choices): the prompt on
// row 16, the verdict on row 17 + the question's number, the right answer two
// rows below it. The asking order is random, so the test reads which is shown.
const std::vector<Question> kDraft = {
    {{"Which of these is a colour?"}, {"A) Seven", "B) Green"}, "B"},
    {{"Which of these is a number?"}, {"A) Seven", "B) Green"}, "A"},
};

constexpr int kPromptRow = 16;

class DraftPreview : public ProgramTest {
  protected:
    // The draft as an author saves it: no padding, so no shipped total.
    void SetUp() override { writeFile("draft", draftBytes()); }
    static std::string draftBytes() { return testing::crlfLines(linesOfQuestions(kDraft)); }

    PtySession& play(const std::string& file, int rows = 25) {
        LaunchOptions options = launchOptions();
        // Both programs sit at the top of the build tree.
        options.program =
            (std::filesystem::path(QUORVANE_BINARY).parent_path() / "quorvane-check").string();
        options.args = {"--play", file};
        options.rows = rows;
        return startWith(options);
    }

    // The preview's line, black on white across its row.
    static ::testing::AssertionResult notedOn(const VtScreen& s, int row, const std::string& note) {
        if (!s.hasText(row, 1, note)) {
            return ::testing::AssertionFailure() << "no preview line on row " << row << ":\n"
                                                 << s.dump();
        }
        for (int col = 1; col <= 80; ++col) {
            const VtCell& cell = s.at(row, col);
            if (cell.fg != terminalColour(0) || cell.bg != terminalColour(7)) {
                return ::testing::AssertionFailure()
                       << "the preview line is not black on white at col " << col << ":\n"
                       << s.dump();
            }
        }
        return ::testing::AssertionSuccess();
    }

    // Waits for a question at its prompt; returns its number in the draft.
    int waitForQuestion(const std::string& topLine) {
        const bool shown =
            term().waitUntil("a question under \"" + topLine + "\"", [&](const VtScreen& s) {
                return s.contains(topLine) && s.cursorVisible &&
                       s.cursor == Position{kPromptRow, 44};
            });
        EXPECT_TRUE(shown);
        return !shown ? 0 : term().screen().row(11).find("colour") != std::string::npos ? 1 : 2;
    }

    void answer(int question, const std::string& typed, const std::string& verdict) {
        term().type(typed);
        term().press(VtKey::Enter);
        ASSERT_TRUE(term().waitForText(17 + question, 25, verdict));
    }
};

TEST_F(DraftPreview, PlaysTheDraftToItsScoreWhichTheQuizRejectsAsAltered) {
    play("draft");
    const std::string note = previewNote("draft", DraftTotal::own);
    const int first = waitForQuestion("There are 2 questions in this test");
    ASSERT_NE(first, 0);
    EXPECT_TRUE(notedOn(term().screen(), 25, note));
    const int second = 3 - first;
    const std::string rightOfSecond = kDraft[static_cast<std::size_t>(second - 1)].answer;
    ASSERT_NO_FATAL_FAILURE(answer(first, first == 1 ? "b" : "a", "Very good."));

    ASSERT_EQ(waitForQuestion("There are 1 questions remaining"), second);
    ASSERT_NO_FATAL_FAILURE(answer(second, "z", "Sorry. That is incorrect."));
    ASSERT_EQ(waitForQuestion("There are 1 questions remaining"), second);
    ASSERT_NO_FATAL_FAILURE(answer(second, "z", "Sorry. That is incorrect."));
    ASSERT_TRUE(term().waitForText(19 + second, 25, "The correct answer was " + rightOfSecond));
    ASSERT_EQ(waitForQuestion("There are 1 questions remaining"), second);
    ASSERT_NO_FATAL_FAILURE(answer(second, rightOfSecond, "Very good."));

    ASSERT_TRUE(term().waitForText(16, 20, "Your score was 50 % correct on first try"));
    EXPECT_TRUE(notedOn(term().screen(), 25, note));
    ASSERT_TRUE(term().waitForText(23, 25, "Press Any Key To Continue"));
    term().type(" ");
    ASSERT_TRUE(term().expectExit(ExitStatus::withCode(0), 10s)) << "no menu after the score";
    EXPECT_TRUE(terminalGivenBack());

    // The quiz itself still takes only the shipped tests.
    writeFile("quest1", draftBytes());
    start();
    ASSERT_TRUE(waitForMainMenu());
    term().type("a");
    ASSERT_TRUE(term().waitForText(1, 1, "YOU HAVE ILLEGALLY ALTERED THE PROGRAM!"));
    ASSERT_TRUE(term().expectExit(ExitStatus::withCode(1), 10s));
}

// linux has no alternate screen: the quiz's last screen stays where it is. The
// file has a shipped test's total (padding before its first question), and
// its line says so.
TEST_F(DraftPreview, CtrlCOnATerminalOf24RowsEndsWithStatus130AndTakesTheLineAway) {
    writeFile("shipped", acceptableQuestionFile(kDraft));
    useTerm("linux");
    play("shipped", 24);
    ASSERT_NE(waitForQuestion("There are 2 questions in this test"), 0);
    EXPECT_TRUE(notedOn(term().screen(), 24, previewNote("shipped", DraftTotal::shipped)))
        << "row 24 is blank under the question";
    term().type("ab");
    ASSERT_TRUE(term().waitForText(kPromptRow, 44, "ab"));
    term().ctrl('c');
    ASSERT_TRUE(term().waitForContains("Hit any key to return to system"));
    ASSERT_TRUE(pressKeyUntilExit("x", ExitStatus::withCode(130)));
    EXPECT_TRUE(terminalGivenBack());
    const VtScreen last = term().screen();
    EXPECT_TRUE(last.hasText(kPromptRow, 25, "Type your answer ? ab*Break*")) << last.dump();
    EXPECT_FALSE(last.contains("Preview of")) << "the line is no part of the last screen:\n"
                                              << last.dump();
}

}  // namespace
}  // namespace quorvane::e2e
