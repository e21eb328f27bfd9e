#include "quiz/Asking.hpp"

#include <algorithm>

#include "console/PcColor.hpp"
#include "quiz/QuestionFile.hpp"

namespace quorvane {

namespace {

constexpr int kTextColor = pc::kYellow;
constexpr int kChoiceColor = pc::kRed;
constexpr int kPromptColor = pc::kLightBlue;
constexpr int kAnswerColor = pc::blinking(pc::kRed);
constexpr int kLastAnswerRow = 23;

constexpr std::string_view kPrompt = "Type your answer ";
constexpr std::string_view kRight = "Very good.";
constexpr std::string_view kWrong = "Sorry. That is incorrect.";
constexpr std::string_view kReveal = "The correct answer was ";

// floor(a / 2) for any whole a, so that a line too long to centre gives a
// column below 1 (which the console refuses) rather than one rounded up to it.
long floorHalf(long a) {
    return a >= 0 ? a / 2 : -((-a + 1) / 2);
}

int centringColumn(const std::string& line) {
    const long column = floorHalf(80 - static_cast<long>(line.size()));
    return static_cast<int>(std::clamp<long>(column, -1, 80));
}

int promptRow(int t, int h) {
    const int row = t + 10 + h + 3;
    return row > kLastAnswerRow ? 18 : row;
}

// The question number is part of these rows, so later questions reach row 23 sooner.
int feedbackRow(int q, int t, int h) {
    return std::min(q + t + h + 14, kLastAnswerRow);
}
int revealRow(int q, int t, int h) {
    return std::min(q + t + h + 16, kLastAnswerRow);
}

void showQuestion(Console& console, TestRun& run, const QuestionRecord& record) {
    const int t = record.textCount;
    const int h = record.choiceCount;
    for (int j = 1; j <= t; ++j) {
        const std::string& line = run.roundText(run.textOffset + j);
        console.moveCursor(10 + j, centringColumn(line));
        console.setColor(kTextColor);
        console.printText(line, LineEnd::yes);
    }
    run.textOffset += t;
    for (int j = 1; j <= h; ++j) {
        const std::string& choice = run.roundChoice(run.choiceOffset + j);
        console.moveCursor(t + 11 + j, 20);
        if (isPlaceholder(choice)) continue;
        console.setColor(kChoiceColor);
        console.printText(choice, LineEnd::yes);
    }
    run.choiceOffset += h;
}

std::string readAnswer(Console& console, int row) {
    for (;;) {
        console.moveCursor(row, 25);
        console.setColor(kPromptColor);
        std::string typed = console.readLine(kPrompt);
        if (!typed.empty()) return typed;
    }
}

void showRemaining(Console& console, int remainingCount) {
    console.moveCursor(2, 24);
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
    std::string& answer = run.answer(q);
    normalizeAnswer(answer);

    console.setColor(kTextColor);
    const bool right = answer == typed;
    if (right) {
        console.moveCursor(feedbackRow(q, t, h), 25);
        console.printText(kRight, LineEnd::yes);
        if (record.misses == 0) ++run.firstTryCount;
        context.music.playMusic(kRightTune);
        PauseSeconds(context.clock, 2);
        record.pending = false;
    } else {
        ++record.misses;
        console.moveCursor(feedbackRow(q, t, h), 25);
        console.setColor(kTextColor);
        console.printText(kWrong, LineEnd::yes);
        context.music.playMusic(kWrongTune);
        PauseSeconds(context.clock, 2);
        if (record.misses >= 2) {
            console.moveCursor(revealRow(q, t, h), 25);
            console.setColor(kTextColor);
            console.printText(kReveal, LineEnd::no);
            console.setColor(kAnswerColor);
            console.printText(answer, LineEnd::yes);
            PauseSeconds(context.clock, 3);
            console.setColor(kTextColor);
        }
    }

    console.clearScreen();
    if (right) --run.remainingCount;
    showRemaining(console, run.remainingCount);
}

}  // namespace quorvane
