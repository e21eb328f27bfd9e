// Where asking a question puts each of its parts on the 80 x 25 screen, and so
// what of a question fits: the one statement of the question screen's layout,
// drawn by asking (Asking.cpp) and checked for authors by the checker. A
// question counts its T text lines and H choice lines from 1; q is its number
// in the file.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "console/Screen.hpp"

namespace quorvane::layout {

// The reveal, written at the answer column; the answer follows it.
inline constexpr std::string_view kRevealText = "The correct answer was ";

// Text line j is centred on row 10 + j; choice j starts at column 20 of row
// T + 11 + j.
inline constexpr int kTextRowBefore = 10;
inline constexpr int kChoiceColumn = 20;
// The prompt, the verdict and the reveal start at column 25.
inline constexpr int kAnswerColumn = 25;
// The prompt goes to row T + H + 13; below row 23 it moves up to row 18.
inline constexpr int kPromptRowAfter = 13;
inline constexpr int kPromptFallbackRow = 18;
inline constexpr int kLastAnswerRow = 23;
// The remaining count, after each question.
inline constexpr int kRemainingRow = 2;
inline constexpr int kRemainingColumn = 24;

constexpr int textRow(int j) {
    return kTextRowBefore + j;
}
constexpr int choiceRow(int t, int j) {
    return kTextRowBefore + t + 1 + j;
}
constexpr int promptRow(int t, int h) {
    const int row = t + h + kPromptRowAfter;
    return row > kLastAnswerRow ? kPromptFallbackRow : row;
}
// The question number is part of these rows, so later questions reach row 23 sooner.
constexpr int feedbackRow(int q, int t, int h) {
    return std::min(q + t + h + 14, kLastAnswerRow);
}
constexpr int revealRow(int q, int t, int h) {
    return std::min(q + t + h + 16, kLastAnswerRow);
}

// The column that centres a line of `length` characters: floor((80 - length) / 2)
// for any length, so that a line too long to centre gives a column below 1
// (which the console refuses) rather than one rounded up to it.
constexpr int centringColumn(std::size_t length) {
    const long room = Screen::kColumns - static_cast<long>(length);
    const long column = room >= 0 ? room / 2 : -((-room + 1) / 2);
    return static_cast<int>(std::clamp<long>(column, -1, Screen::kColumns));
}

// What fits. A text line is centred at a column of 1 or more.
inline constexpr std::size_t kLongestTextLine = Screen::kColumns - 2;
static_assert(centringColumn(kLongestTextLine) == 1 && centringColumn(kLongestTextLine + 1) < 1);
// A longer choice wraps to column 1 of the next row.
inline constexpr std::size_t kLongestChoice = Screen::kColumns - kChoiceColumn + 1;
// A longer answer wraps when the reveal shows it.
inline constexpr std::size_t kLongestAnswer =
    Screen::kColumns - (kAnswerColumn + kRevealText.size()) + 1;
// More text and choice lines put the prompt below row 23, so it moves up onto the question.
inline constexpr int kMostTextAndChoiceLines = kLastAnswerRow - kPromptRowAfter;

}  // namespace quorvane::layout
