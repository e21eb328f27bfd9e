#pragma once

#include <optional>
#include <string>
#include <vector>

#include "console/Screen.hpp"

namespace quorvane {

// How one answer to a question changes the screen.
struct AnswerOutcome {
    Screen before;  // the answer typed, Enter not yet pressed
    // The screen at each pause that follows: the verdict, then the reveal.
    std::vector<Screen> after;
};

// What asking one question shows the learner, drawn by the quiz's own code on an
// in-memory console, the question asked first in its test.
struct QuestionPreview {
    int number = 0;
    int aMarkerLine = 0;
    // The question and its prompt, waiting for the answer; up to the failure
    // when the quiz cannot show the question.
    Screen asked;
    // The quiz's failure message when showing the question stops the program.
    std::string failure;
    // None when no typed answer is judged right (or taken at all).
    std::optional<AnswerOutcome> right;
    std::optional<AnswerOutcome> wrong;
    // A second wrong answer, which also shows the right one.
    std::optional<AnswerOutcome> secondWrong;
};

// Asks question `number` (from 1) of lines that the quiz takes as questions
// (the checker finds no break of the format in them) once for each outcome.
QuestionPreview previewQuestion(const std::vector<std::string>& lines, int number);

// The preview as text: the 80 x 25 screen with row and column numbers, then
// the rows that each outcome changes, with "^" under every character that a
// verdict or the reveal writes over text already on the screen.
std::string previewText(const QuestionPreview& preview, const std::string& fileName);

}  // namespace quorvane
