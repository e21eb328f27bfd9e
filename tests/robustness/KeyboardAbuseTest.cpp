// Keyboard abuse on the in-memory console, through a whole test: a paste far
// longer than a line, and every key typed ahead before the program asks.
#include <algorithm>
#include <string>

#include "console/KeyQueue.hpp"
#include "quiz/QuestionFile.hpp"
#include "quiz/TestFlow.hpp"
#include "support/QuizSupport.hpp"
#include "system/ProgramEnd.hpp"

namespace quorvane {
namespace {

using testing::crlfLines;
using testing::InMemoryRun;
using testing::paddedTo;
using testing::ScratchDirectory;
using testing::screenShows;

// One question whose prompt is on row 16 and verdict on row 18.
const std::string kOneQuestion =
    crlfLines({"AA", "Which of these is a colour?", "QQ", "A) Seven", "B) Green", "CC", "B", "AA"});
// Two questions with the same answer, so the asking order does not matter.
const std::string kTwoQuestions =
    crlfLines({"AA", "First?", "QQ", "CC", "A", "AA", "Second?", "QQ", "CC", "A", "AA"});

class KeyboardAbuse : public ::testing::Test {
  protected:
    // Types `text` as a terminal delivers a paste: as much as the keyboard
    // buffer holds, whenever the program waits for a key and none is left.
    void paste(std::string text) {
        io.display.onStarved([rest = std::move(text)](MemoryDisplay& display) mutable {
            const std::size_t piece = std::min(rest.size(), KeyQueue::kCapacity);
            display.type(std::string_view(rest).substr(0, piece));
            rest.erase(0, piece);
        });
    }

    // The screen of every pause: the verdicts and the score.
    bool pauseShowed(std::string_view text) const {
        for (const auto& pause : io.display.pauses()) {
            if (screenShows(pause.screen, text)) return true;
        }
        return false;
    }

    ScratchDirectory scratch;
    InMemoryRun io;
};

TEST_F(KeyboardAbuse, APasteOfTenThousandCharactersKeeps255AndBeepsForTheRest) {
    scratch.write("quest1", paddedTo(acceptedTotals[0], kOneQuestion));
    // Two pastes: 10,000 letters (wrong), then B and 9,999 blanks, whose value
    // is B once the blanks are trimmed (right).
    paste(std::string(10000, 'z') + "\r" + "B" + std::string(9999, ' ') + "\r" + "k");
    runTest(io.context, "quest1");

    EXPECT_EQ(io.display.beeps(), 2 * (10000 - 255));
    ASSERT_FALSE(io.display.pauses().empty());
    // The first verdict's pause: 255 letters from column 44 of row 16, over
    // four rows, "Sorry" written over them on row 18.
    const Screen& wrong = io.display.pauses().front().screen;
    EXPECT_EQ(wrong.rowText(16).substr(43), std::string(37, 'z'));
    EXPECT_EQ(wrong.rowText(17), std::string(80, 'z'));
    EXPECT_EQ(wrong.rowText(18).substr(24, 25), "Sorry. That is incorrect.");
    EXPECT_EQ(wrong.rowText(19), std::string(58, 'z') + std::string(22, ' '));
    EXPECT_TRUE(pauseShowed("Very good."));
    EXPECT_TRUE(pauseShowed("Your score was 0 % correct on first try"));
}

TEST_F(KeyboardAbuse, KeysTypedAheadAreKeptThroughThePausesAndTakenInOrder) {
    scratch.write("quest1", paddedTo(acceptedTotals[0], kTwoQuestions));
    int starved = 0;
    io.display.onStarved([&](MemoryDisplay& display) {
        ++starved;
        display.type("k");
    });
    // Everything at once before the first question: right, wrong, and right
    // again in the second round, then the key after the score.
    io.display.type("a\rx\ra\rk");
    runTest(io.context, "quest1");

    EXPECT_EQ(starved, 0) << "every key was there before it was wanted";
    EXPECT_TRUE(pauseShowed("Sorry. That is incorrect."));
    EXPECT_TRUE(pauseShowed("Your score was 50 % correct on first try"));
    EXPECT_FALSE(io.display.hasKeys());
}

}  // namespace
}  // namespace quorvane
