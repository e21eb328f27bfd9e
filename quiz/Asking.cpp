/*
 * Puts one question to the player: askQuestion() shows it, reads an answer, gives the verdict with
 * a tune and updates the record and the counts in TestRun. The question's lines and choices are
 * found through two running offsets in TestRun, so the slots of a round must be taken in order.
 * Every call moves both offsets past its question, also when that question is no longer pending
 * and nothing is shown.
 */
#include "quiz/Asking.hpp"

#include "console/PcColor.hpp"
#include "quiz/QuestionFile.hpp"
#include "quiz/QuestionLayout.hpp"

namespace quorvane {

using namespace layout;

namespace {

constexpr int kTextColor = pc::kYellow;
constexpr int kChoiceColor = pc::kRed;
constexpr int kPromptColor = pc::kLightBlue;
constexpr int kAnswerColor = pc::blinking(pc::kRed);

constexpr std::string_view kPrompt = "Type your answer ";
constexpr std::string_view kRight = "Very good.";
constexpr std::string_view kWrong = "Sorry. That is incorrect.";

void showQuestion(Console& console, TestRun& run, const QuestionRecord& record) {
    const int t = record.textCount;
    const int h = record.choiceCount;
    // Indexes count from 1 after the offset: with textOffset 4 and 3 lines, texts 5 to 7 are shown
    // and the offset becomes 7.
    for (int j = 1; j <= t; ++j) {
        const std::string& line = run.roundText(run.textOffset + j);
        console.moveCursor(textRow(j), centringColumn(line.size()));
        console.setColor(kTextColor);
        console.printText(line, LineEnd::yes);
    }
    run.textOffset += t;
    for (int j = 1; j <= h; ++j) {
        const std::string& choice = run.roundChoice(run.choiceOffset + j);
        console.moveCursor(choiceRow(t, j), kChoiceColumn);
        // A placeholder prints nothing but still uses up its number, so the choices after it keep
        // their rows.
        if (isPlaceholder(choice)) continue;
        console.setColor(kChoiceColor);
        console.printText(choice, LineEnd::yes);
    }
    run.choiceOffset += h;
}

std::string readAnswer(Console& console, int row) {
    for (;;) {
        console.moveCursor(row, kAnswerColumn);
        console.setColor(kPromptColor);
        std::string typed = console.readLine(kPrompt);
        // An empty entry asks again on the same row, so the caller never gets an empty answer.
        if (!typed.empty()) return typed;
    }
}

// playMusic: the tune started, then the program held, with the verdict shown,
// until the player lets it go on while the tune's last notes still sound.
void playMusic(RunContext& context, std::string_view tune) {
    context.music.startMusic(tune);
    context.console.waitWhile([&] { return context.music.msBeforeGoingOn(); });
}

void showRemaining(Console& console, int remainingCount) {
    console.moveCursor(kRemainingRow, kRemainingColumn);
    console.setColor(kPromptColor);
    console.printText("There are", LineEnd::no);
    console.setColor(kChoiceColor);
    console.printNumber(remainingCount);
    console.setColor(kPromptColor);
    console.printText("questions remaining", LineEnd::yes);
}

}  // namespace

void normalizeAnswer(std::string& answer) {
    for (char& c : answer) {
        // Only a to z change ('b', 98, becomes 'B', 66); spaces and other bytes stay and count in
        // the comparison.
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
}

void askQuestion(RunContext& context, TestRun& run, int slot) {
    Console& console = context.console;
    const int q = run.orderAt(slot);
    QuestionRecord& record = run.question(q);
    const int t = record.textCount;
    const int h = record.choiceCount;
    if (!record.pending) {
        run.textOffset += t;
        run.choiceOffset += h;
        return;
    }

    showQuestion(console, run, record);
    std::string typed = readAnswer(console, promptRow(t, h));
    normalizeAnswer(typed);
    // This is a reference, so the stored answer itself becomes upper case, and is revealed that
    // way.
    std::string& answer = run.answer(q);
    normalizeAnswer(answer);

    console.setColor(kTextColor);
    const bool right = answer == typed;
    if (right) {
        console.moveCursor(feedbackRow(q, t, h), kAnswerColumn);
        console.printText(kRight, LineEnd::yes);
        // Misses stay with the record, so a right answer after an earlier miss does not count
        // here.
        if (record.misses == 0) ++run.firstTryCount;
        playMusic(context, kRightTune);
        console.pauseSeconds(2);
        record.pending = false;
    } else {
        ++record.misses;
        console.moveCursor(feedbackRow(q, t, h), kAnswerColumn);
        console.setColor(kTextColor);
        console.printText(kWrong, LineEnd::yes);
        playMusic(context, kWrongTune);
        console.pauseSeconds(2);
        // The miss was counted above: the first shows only the verdict, the second and later ones
        // also the answer. The question stays pending either way.
        if (record.misses >= 2) {
            console.moveCursor(revealRow(q, t, h), kAnswerColumn);
            console.setColor(kTextColor);
            console.printText(kRevealText, LineEnd::no);
            console.setColor(kAnswerColor);
            console.printText(answer, LineEnd::yes);
            console.pauseSeconds(3);
            console.setColor(kTextColor);
        }
    }

    console.clearScreen();
    // A question answered right returns early from then on, so it lowers the count only once. The
    // count is printed after the clearing, which would otherwise wipe it.
    if (right) --run.remainingCount;
    showRemaining(console, run.remainingCount);
}

}  // namespace quorvane
