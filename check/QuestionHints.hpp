#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "check/QuestionCheck.hpp"

namespace quorvane {

// Hints for authors: what a careful editor would point out in files the quiz
// takes as they are. None of them is a problem of the file.
//
// A choice question is a whole question whose answer is one letter that names
// one of its labelled choices ("B) ..."); its right choice is the first
// labelled choice with that letter. A choice's text is what follows its label,
// blanks at either end dropped, and its length is that text's.
//
// A question's text is its text lines joined with one blank between them,
// compared with the letters a to z taken as A to Z, every run of blanks and
// tabs as one blank, and blanks at either end dropped.

// A pattern among fewer choice questions than this is no pattern: a file with
// fewer gets no hint about lengths or letters.
inline constexpr int kFewestChoiceQuestionsForPatterns = 5;

// Choice questions whose choices are all numbers make a pattern of ranks or
// letters from this many on, counted over all the files given.
inline constexpr int kFewestNumberQuestionsForPatterns = 3;

// A word a right choice repeats of its question's text has this many letters
// or more: shorter ones ("the", "his") stand in any text.
inline constexpr std::size_t kShortestRepeatedWord = 4;

// Shorter answers are not looked for in other questions: a single letter or
// digit stands as a word in many a text ("a", the 3 of "3 June") and names
// nothing there.
inline constexpr std::size_t kShortestAnswerLookedFor = 2;

// One answer right in this many questions of a file, or more, is pointed out.
inline constexpr int kFewestQuestionsForARepeatedAnswer = 3;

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
// - the right choice is a quarter longer than every other choice of its
//   question, or more (at the right choice, in a file of any size);
// - among the choice questions of all the files whose choices are all numbers
//   (kFewestNumberQuestionsForPatterns or more): the right choice has one rank
//   (smallest, second smallest, ..., largest) in more than half of them, is
//   never the smallest or the largest, or one letter is the answer in more
//   than half. A file-wide hint in each file holding such questions, naming
//   them. A number is digits, perhaps grouped in threes by commas ("1,800"),
//   perhaps with a point and digits ("2.5"), and nothing else;
// - the right choice alone repeats a word of its question's text: a run of
//   the letters a to z of kShortestRepeatedWord or more, case aside, not one of
//   the common words that any text holds ("from", "which");
// - a question's text is that of a question in another of the files, or holds
//   one whole (starting and ending at blanks), as when a typed question adds
//   "Type the year." to another file's choice question. Equal texts are
//   reported at the later of the two, in the order of `files`;
// - a question's right answer (the text of its right choice, or its typed
//   answer), compared as texts are and of kShortestAnswerLookedFor characters
//   or more, stands whole in the text or a shown choice of another question of
//   any of the files: not run on into a letter or digit at either end, so that
//   an answer inside a longer word is not found. Reported at the line of the
//   question that names it, once for each answer;
// - one answer, compared so, is right in kFewestQuestionsForARepeatedAnswer
//   questions of a file or more (a file-wide hint).
std::vector<std::vector<QuestionHint>> questionHints(const std::vector<CheckedFile>& files);

// The text of a question as it is compared with the other files' texts.
std::string comparedText(const std::vector<std::string>& lines, const WholeQuestion& question);

}  // namespace quorvane
