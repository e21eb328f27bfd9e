#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "quiz/LineReader.hpp"

namespace quorvane {

// What fits the 80 x 25 screen, from where asking a question puts each part.
// A text line is centred at column floor((80 - length) / 2), which must be 1 or more.
inline constexpr std::size_t kLongestTextLine = 78;
// A choice starts at column 20; a longer one wraps to column 1 of the next row.
inline constexpr std::size_t kLongestChoice = 80 - 20 + 1;
// A revealed answer follows "The correct answer was " (23 characters) at column 25.
inline constexpr std::size_t kLongestAnswer = 80 - (25 + 23) + 1;
// The prompt goes to row T + H + 13; below row 23 it moves up to row 18, onto the question.
inline constexpr int kMostTextAndChoiceLines = 23 - 13;

enum class ProblemKind {
    format,  // the quiz rejects the file
    screen,  // a question does not fit the screen
    answer,  // an answer that cannot be typed as it stands, or a letter that names no choice
};

struct QuestionProblem {
    int line = 0;  // from 1
    ProblemKind kind = ProblemKind::format;
    std::string message;
};

// A question whose markers are in order, with its one answer line: the
// questions the checker looks at whole, and which the author hints speak of.
struct WholeQuestion {
    int number = 0;  // from 1, in file order
    int aMarkerLine = 0;
    int qMarkerLine = 0;
    int cMarkerLine = 0;

    int answerLine() const { return cMarkerLine + 1; }
};

// What an author needs to know about one question file.
struct QuestionCheck {
    long contentTotal = 0;
    bool totalAccepted = false;
    int lineCount = 0;
    // AA lines minus one, as the quiz counts them (0 for a file without two).
    int questionCount = 0;
    // In line order.
    std::vector<QuestionProblem> problems;
    // In file order.
    std::vector<WholeQuestion> wholeQuestions;

    // Whether the quiz rejects the file whatever its total.
    bool breaksFormat() const;
};

// The letter, upper-cased, of a choice labelled as "B) ..." (a letter, then a
// closing parenthesis), which a one-letter answer names; 0 for any other line.
char choiceLabel(std::string_view choice);

// `count` with the noun that goes with it: "1 question", "2 questions".
std::string counted(int count, std::string_view one, std::string_view many);

// Checks lines read as the quiz reads them.
QuestionCheck checkQuestionLines(const std::vector<std::string>& lines);

// Checks a question file's bytes.
QuestionCheck checkQuestionFile(std::string_view bytes);

}  // namespace quorvane
