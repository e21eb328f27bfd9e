// The asking order of a round and the round's display tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "quiz/QuestionFile.hpp"
#include "quiz/RoundOrder.hpp"
#include "support/QuizSupport.hpp"

namespace quorvane {
namespace {

using testing::runWithLines;

// A clock whose reading moves on by one timer tick at every reading, so that
// every slot of a round is reseeded from a different value.
class TickPerReadingClock : public ManualClock {
  public:
    double now() override {
        advance(msToNextTick());
        return ManualClock::now();
    }
};

std::unique_ptr<TestRun> runOf(int n) {
    auto run = runWithLines({});
    run->questionCount = n;
    return run;
}

std::vector<int> orderOf(const TestRun& run) {
    return {run.order.begin(), run.order.begin() + run.questionCount};
}

// The draw rules written out once more, plainly: for each slot a reseed from
// the clock, then draws until one hits an undrawn question.
std::vector<int> modelOrder(int n, Clock& clock, Random& random) {
    std::vector<bool> drawn(static_cast<std::size_t>(n) + 1, false);
    std::vector<int> order;
    for (int slot = 1; slot <= n; ++slot) {
        random.seed(clock.now());
        int r = 0;
        do {
            r = static_cast<int>(std::floor(random.draw() * n + 1));
        } while (drawn[static_cast<std::size_t>(r)]);
        drawn[static_cast<std::size_t>(r)] = true;
        order.push_back(r);
    }
    return order;
}

void resetPool(TestRun& run) {
    for (int k = 1; k <= run.questionCount; ++k) run.drawPoolAt(k) = k;
}

TEST(ShuffleOrderTest, EveryRoundIsAPermutationAndEmptiesTheDrawPool) {
    ManualClock clock;
    Random random;
    for (int n = 1; n <= kMaxQuestions; ++n) {
        SCOPED_TRACE("n = " + std::to_string(n));
        auto run = runOf(n);
        for (int round = 0; round < 3; ++round) {
            resetPool(*run);
            shuffleOrder(*run, clock, random);
            std::vector<int> sorted = orderOf(*run);
            std::sort(sorted.begin(), sorted.end());
            std::vector<int> all(static_cast<std::size_t>(n));
            std::iota(all.begin(), all.end(), 1);
            ASSERT_EQ(sorted, all);
            EXPECT_TRUE(std::all_of(run->drawPool.begin(), run->drawPool.begin() + n,
                                    [](int k) { return k == 0; }));
            clock.advance(1000);
        }
    }
}

TEST(ShuffleOrderTest, ReseedsFromTheClockForEverySlot) {
    for (const int n : {1, 2, 7, 29, 90}) {
        SCOPED_TRACE("n = " + std::to_string(n));
        TickPerReadingClock clock;
        TickPerReadingClock modelClock;
        Random random;
        Random modelRandom;
        auto run = runOf(n);
        for (int round = 0; round < 2; ++round) {
            resetPool(*run);
            shuffleOrder(*run, clock, random);
            EXPECT_EQ(orderOf(*run), modelOrder(n, modelClock, modelRandom));
            EXPECT_EQ(random.state(), modelRandom.state());
        }
    }
}

TEST(ShuffleOrderTest, SlotsWithinOneTickKeepTheLowBitsOfTheDraws) {
    // The clock stands still, so every reseed sets the same upper bits; only the
    // low 8 bits of the state, carried on from the draws, tell slots and rounds apart.
    ManualClock clock;
    ManualClock modelClock;
    Random random;
    Random modelRandom;
    auto run = runOf(29);
    resetPool(*run);
    shuffleOrder(*run, clock, random);
    const std::vector<int> first = orderOf(*run);
    EXPECT_EQ(first, modelOrder(29, modelClock, modelRandom));

    resetPool(*run);
    shuffleOrder(*run, clock, random);
    EXPECT_EQ(orderOf(*run), modelOrder(29, modelClock, modelRandom));
    EXPECT_NE(orderOf(*run), first) << "the same reading, yet another order";
}

TEST(ShuffleOrderTest, OneQuestionIsDrawnAtOnce) {
    ManualClock clock;
    Random random;
    auto run = runOf(1);
    resetPool(*run);
    shuffleOrder(*run, clock, random);
    EXPECT_EQ(run->orderAt(1), 1);

    Random expected;
    expected.seed(clock.now());
    expected.draw();
    EXPECT_EQ(random.state(), expected.state()) << "one reseed and a single draw";
}

// Three questions: the first with two text lines and two choices, the second
// with no text and a placeholder, the third with no choices.
const std::initializer_list<std::string_view> kThree = {
    "AA",  "one a", "one b", "QQ", "A) one", "B) one", "CC", "b",    "AA", "QQ",
    "XXX", "CC",    " two ", "AA", "three",  "QQ",     "CC", "Word", "AA"};

TEST(ArrangeRoundTest, CopiesLinesInAskingOrderAndAnswersByQuestionNumber) {
    testing::InMemoryRun io;
    auto run = runWithLines(kThree);
    EXPECT_EQ(indexQuestions(*run), FileVerdict::accepted);
    run->orderAt(1) = 3;
    run->orderAt(2) = 1;
    run->orderAt(3) = 2;
    arrangeRound(*run);
    const std::vector<std::string> texts(run->roundTexts.begin(), run->roundTexts.begin() + 3);
    EXPECT_EQ(texts, (std::vector<std::string>{"three", "one a", "one b"}));
    const std::vector<std::string> choices(run->roundChoices.begin(),
                                           run->roundChoices.begin() + 3);
    EXPECT_EQ(choices, (std::vector<std::string>{"A) one", "B) one", "XXX"}));
    EXPECT_EQ(run->answer(1), "b");
    EXPECT_EQ(run->answer(2), " two ");
    EXPECT_EQ(run->answer(3), "Word");
    EXPECT_EQ(run->textCopyPosition, 3);
    EXPECT_EQ(run->choiceCopyPosition, 3);
}

TEST(StartRoundTest, StartsFromTheFileLinesAndResetsThePositions) {
    testing::InMemoryRun io;
    auto run = runWithLines(kThree);
    EXPECT_EQ(indexQuestions(*run), FileVerdict::accepted);
    startRound(*run, io.clock, io.random);
    run->textOffset = 3;
    run->choiceOffset = 3;
    run->answer(1) = "B";  // as asking leaves it, normalised

    startRound(*run, io.clock, io.random);
    EXPECT_EQ(run->textOffset, 0);
    EXPECT_EQ(run->choiceOffset, 0);
    EXPECT_EQ(run->textCopyPosition, 3);
    EXPECT_EQ(run->choiceCopyPosition, 3);
    EXPECT_EQ(run->answerCopyPosition, 3);
    EXPECT_EQ(run->answer(1), "b") << "the answer as the file spells it";

    // The texts follow the new order, question by question.
    std::vector<std::string> expected;
    for (int slot = 1; slot <= 3; ++slot) {
        const QuestionRecord& record = run->question(run->orderAt(slot));
        for (int j = 1; j <= record.textCount; ++j) {
            expected.push_back(run->line(record.aMarkerLine + j));
        }
    }
    EXPECT_EQ(std::vector<std::string>(run->roundTexts.begin(), run->roundTexts.begin() + 3),
              expected);
}

}  // namespace
}  // namespace quorvane
