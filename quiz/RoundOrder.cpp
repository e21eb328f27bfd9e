#include "quiz/RoundOrder.hpp"

namespace quorvane {

namespace {

void resetRound(TestRun& run) {
    run.textOffset = 0;
    run.choiceOffset = 0;
    run.textCopyPosition = 0;
    run.choiceCopyPosition = 0;
    run.answerCopyPosition = 0;
    for (int k = 1; k <= run.questionCount; ++k) run.drawPoolAt(k) = k;
}

}  // namespace

void startRound(TestRun& run, Clock& clock, Random& random) {
    resetRound(run);
    shuffleOrder(run, clock, random);
    arrangeRound(run);
}

void startRoundInOrder(TestRun& run, std::span<const int> order) {
    resetRound(run);
    for (int slot = 1; slot <= run.questionCount; ++slot) {
        run.orderAt(slot) = order[static_cast<std::size_t>(slot - 1)];
    }
    arrangeRound(run);
}

void shuffleOrder(TestRun& run, Clock& clock, Random& random) {
    const int n = run.questionCount;
    for (int slot = 1; slot <= n; ++slot) {
        // Slots within one clock tick get the same upper bits of the state; its
        // low 8 bits go on from the previous draws.
        random.seed(clock.now());
        for (;;) {
            // floor(v * n + 1): the value is at least 1, so truncation is the floor.
            const int r = static_cast<int>(random.draw() * n + 1);
            if (run.drawPoolAt(r) == 0) continue;
            run.orderAt(slot) = r;
            run.drawPoolAt(r) = 0;
            break;
        }
    }
}

void arrangeRound(TestRun& run) {
    // The question file's index keeps the texts and the choices of all questions
    // within their tables, so the copy never runs past them.
    for (int slot = 1; slot <= run.questionCount; ++slot) {
        const QuestionRecord& record = run.question(run.orderAt(slot));
        for (int j = 1; j <= record.textCount; ++j) {
            run.roundText(++run.textCopyPosition) = run.line(record.aMarkerLine + j);
        }
        for (int j = 1; j <= record.choiceCount; ++j) {
            run.roundChoice(++run.choiceCopyPosition) = run.line(record.qMarkerLine + j);
        }
    }
    for (int k = 1; k <= run.questionCount; ++k) {
        run.answer(++run.answerCopyPosition) = run.line(run.question(k).cMarkerLine + 1);
    }
}

}  // namespace quorvane
