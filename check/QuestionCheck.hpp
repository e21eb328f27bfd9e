#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "quiz/LineReader.hpp"
#include "quiz/QuestionFormat.hpp"

namespace quorvane {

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

// What an author needs to know about one question file.
struct QuestionCheck {
    long contentTotal = 0;
    bool totalAccepted = false;
    int lineCount = 0;
    // AA lines minus one, as the quiz counts them (0 for a file without two).
    int questionCount = 0;
    // In line order.
    std::vector<QuestionProblem> problems;
    // The questions the checker looks at whole, and which the author hints
    // speak of, in file order.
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
