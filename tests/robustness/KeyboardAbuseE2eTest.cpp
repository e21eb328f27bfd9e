// Keyboard abuse on the real program: a paste far longer than a line, keys
// typed while the program pauses, and a burst of resizes during an answer.
#include "ProgramFixture.hpp"
#include "console/KeyQueue.hpp"

namespace quorvane::e2e {
namespace {

// One text line and two choices: the prompt on row 16, the verdict on row 18.
const std::vector<Question> kOneQuestion = {
    {{"Which of these is a colour?"}, {"A) Seven", "B) Green"}, "B"},
};

class KeyboardAbuse : public ProgramTest {
  protected:
    ::testing::AssertionResult waitForPrompt(int row) {
        return term().waitUntil("the answer prompt on row " + std::to_string(row),
                                [row](const VtScreen& s) {
                                    return s.hasText(row, 25, "Type your answer ? ") &&
                                           s.cursorVisible && s.cursor == Position{row, 44};
                                });
    }
};

TEST_F(KeyboardAbuse, APasteFarLongerThanTheLineStopsAt255) {
    writeQuestionFile("quest1", kOneQuestion);
    start();
    ASSERT_TRUE(waitForMainMenu());
    term().type("a");
    ASSERT_TRUE(waitForPrompt(16));

    // A paste arrives as one burst of bytes (typed through libvterm's keyboard,
    // which holds only 64 bytes at a time, most of it would be lost). It fits
    // in the keyboard buffer with the Enter behind it: the line is full long
    // before the paste is read to its end, and an Enter typed while the
    // buffer is still full of the paste is dropped, as on the PC.
    term().sendRaw(std::string(KeyQueue::kCapacity - 1, 'z'));
    // 255 letters from column 44: 37, 80 and 80 on rows 16 to 18, 58 on row 19.
    ASSERT_TRUE(term().waitUntil("255 letters and the cursor after them", [](const VtScreen& s) {
        return s.hasText(16, 44, std::string(37, 'z')) && s.hasText(17, 1, std::string(80, 'z')) &&
               s.hasText(18, 1, std::string(80, 'z')) &&
               s.hasText(19, 1, std::string(58, 'z') + std::string(22, ' ')) &&
               s.cursor == Position{19, 59};
    }));
    term().press(VtKey::Enter);
    ASSERT_TRUE(term().waitForText(18, 25, "Sorry. That is incorrect."));

    // The program goes on: the question comes back and takes its answer.
    ASSERT_TRUE(term().waitForText(2, 24, "There are 1 questions remaining"));
    ASSERT_TRUE(waitForPrompt(16));
    term().type("b");
    term().press(VtKey::Enter);
    ASSERT_TRUE(term().waitForText(18, 25, "Very good."));
}

TEST_F(KeyboardAbuse, KeysHeldDuringAPauseAreKeptAndTakenInOrder) {
    // Two questions with one answer, so the random order does not matter;
    // no choices: the prompt on row 14.
    writeQuestionFile("quest1", {{{"First?"}, {}, "A"}, {{"Second?"}, {}, "A"}});
    start();
    ASSERT_TRUE(waitForMainMenu());
    term().type("a");
    ASSERT_TRUE(waitForPrompt(14));
    term().type("a");
    term().press(VtKey::Enter);
    ASSERT_TRUE(term().waitForContains("Very good."));

    // During the two-second pause: a held key repeating, Enter, then the
    // right answer for the second round. Nothing is typed after this.
    term().type(std::string(30, 'x'));
    term().press(VtKey::Enter);
    term().type("a");
    term().press(VtKey::Enter);

    ASSERT_TRUE(term().waitForText(16, 20, "Your score was 50 % correct on first try"));
}

TEST_F(KeyboardAbuse, ABurstOfResizesLeavesTheQuestionAndTheAnswerWhole) {
    writeQuestionFile("quest1", kOneQuestion);
    start();
    ASSERT_TRUE(waitForMainMenu());
    term().type("a");
    ASSERT_TRUE(waitForPrompt(16));
    term().type("gr");
    ASSERT_TRUE(term().waitForText(16, 44, "gr"));

    constexpr std::pair<int, int> kSizes[] = {{24, 80},  {30, 100}, {20, 60}, {25, 79},
                                              {40, 132}, {1, 1},    {25, 80}, {200, 300}};
    for (int i = 0; i < 200; ++i) {
        const auto [rows, cols] = kSizes[static_cast<std::size_t>(i) % std::size(kSizes)];
        term().resize(rows, cols);
    }
    term().resize(25, 80);
    term().type("e");

    ASSERT_TRUE(term().waitUntil("the question and the answer typed so far", [](const VtScreen& s) {
        return s.hasText(1, 1, "There are 1 questions in this test") &&
               s.hasText(11, 26, "Which of these is a colour?") && s.hasText(13, 20, "A) Seven") &&
               s.hasText(14, 20, "B) Green") && s.hasText(16, 25, "Type your answer ? gre") &&
               s.cursor == Position{16, 47} && s.cursorVisible;
    }));
    term().press(VtKey::Escape);
    term().type("b");
    term().press(VtKey::Enter);
    ASSERT_TRUE(term().waitForText(18, 25, "Very good."));
}

}  // namespace
}  // namespace quorvane::e2e
