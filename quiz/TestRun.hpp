#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace quorvane {

// The capacities of a question file, fixed by the tables that hold it.
inline constexpr int kMaxLines = 700;
inline constexpr int kMaxQuestions = 90;
inline constexpr int kMaxTextLines = 300;
inline constexpr int kMaxChoiceLines = 300;
inline constexpr int kMaxAnswerLines = 300;

// One question of the file, by the line numbers (from 1) of its three markers.
struct QuestionRecord {
    int aMarkerLine = 0;
    int qMarkerLine = 0;
    int cMarkerLine = 0;
    int textCount = 0;
    int choiceCount = 0;
    int answerCount = 0;
    bool pending = false;
    int misses = 0;
};

// The state of one running test, created empty for each test. Line numbers,
// question numbers, slots and table positions count from 1, as the question file
// format does; the accessors below turn them into indexes of the fixed tables.
struct TestRun {
    std::string fileName;
    std::array<std::string, kMaxLines> lines{};
    int lineCount = 0;
    long contentTotal = 0;
    int aMarkerCount = 0;
    int questionCount = 0;
    int closingMarkerLine = 0;
    std::array<QuestionRecord, kMaxQuestions> questions{};
    int remainingCount = 0;
    int firstTryCount = 0;

    // The round (ordering and asking).
    std::array<int, kMaxQuestions> order{};
    std::array<int, kMaxQuestions> drawPool{};
    std::array<std::string, kMaxTextLines> roundTexts{};
    std::array<std::string, kMaxChoiceLines> roundChoices{};
    std::array<std::string, kMaxAnswerLines> answers{};
    int textOffset = 0;
    int choiceOffset = 0;
    // Where the round's copy has got to in roundTexts, roundChoices and answers.
    int textCopyPosition = 0;
    int choiceCopyPosition = 0;
    int answerCopyPosition = 0;

    std::string& line(int number) { return at(lines, number); }
    const std::string& line(int number) const { return at(lines, number); }
    QuestionRecord& question(int number) { return at(questions, number); }
    const QuestionRecord& question(int number) const { return at(questions, number); }
    int& orderAt(int slot) { return at(order, slot); }
    int orderAt(int slot) const { return at(order, slot); }
    int& drawPoolAt(int number) { return at(drawPool, number); }
    std::string& roundText(int position) { return at(roundTexts, position); }
    std::string& roundChoice(int position) { return at(roundChoices, position); }
    std::string& answer(int number) { return at(answers, number); }
    const std::string& answer(int number) const { return at(answers, number); }

  private:
    // The file's index keeps every position within its table; a position
    // outside one is a fault of the program, never a write beyond the table.
    template <typename Table>
    static auto at(Table& table, int fromOne) -> decltype(table.at(0)) {
        return table.at(static_cast<std::size_t>(fromOne - 1));
    }
};

}  // namespace quorvane
