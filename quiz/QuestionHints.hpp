#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "quiz/QuestionCheck.hpp"

namespace quorvane {

// Hints for authors: what a careful editor would point out in files the quiz
// takes as they are. None of them is a problem of the file.
//
// A choice question is a whole question whose answer is one letter that names
// one of its labelled choices ("B) ..."); its right choice is the first
// labelled choice with that letter. A choice's length is that of its text after
// the label, blanks at either end not counted.
//
// A question's text is its text lines joined with one blank between them,
// compared with the letters a to z taken as A to Z, every run of blanks and
// tabs as one blank, and blanks at either end dropped.

// A pattern among fewer choice questions than this is no pattern: a file with
// fewer gets no hint about lengths or letters.
inline constexpr int kFewestChoiceQuestionsForPatterns = 5;

struct QuestionHint {
    int line = 0;  // from 1; 0 for a hint about the whole file
    std::string message;
};

// One question file as the checker read it.
struct CheckedFile {
    std::string name;
    std::vector<std::string> lines;
    QuestionCheck check;
};

// The hints for each file, in the order of `files`, those about the whole file
// first and the others in line order:
// - one letter is the answer in more than 40 % of the file's choice questions;
// - the right choice is the uniquely longest in more than a quarter of the
//   file's choice questions (a file-wide hint, then one at each such right
//   choice);
// - a question's text is that of a question in another of the files, or holds
//   one whole (starting and ending at blanks), as when a typed question adds
//   "Type the year." to another file's choice question. Equal texts are
//   reported at the later of the two, in the order of `files`.
std::vector<std::vector<QuestionHint>> questionHints(const std::vector<CheckedFile>& files);

// The text of a question as it is compared with the other files' texts.
std::string comparedText(const std::vector<std::string>& lines, const WholeQuestion& question);

}  // namespace quorvane
