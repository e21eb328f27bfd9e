#pragma once

#include <algorithm>
#include <string_view>

#include "console/Console.hpp"
#include "quiz/AcceptedTotals.hpp"
#include "quiz/LineReader.hpp"
#include "quiz/TestRun.hpp"

namespace quorvane {

// acceptedTotals holds the content totals of the shipped question files, counted
// when the program is built. Any of them is accepted for any test; a file with
// another total has been altered.
constexpr bool isAcceptedTotal(long total) {
    return std::find(acceptedTotals.begin(), acceptedTotals.end(), total) != acceptedTotals.end();
}

// Reading stops once a file's total passes this: it can no longer be accepted.
inline constexpr long kLargestAcceptedTotal =
    *std::max_element(acceptedTotals.begin(), acceptedTotals.end());

// A file longer than this is rejected without reading on. NUL bytes count for
// nothing and are dropped as they are read, so memory is no reason; but an
// acceptable file has at most kLargestAcceptedTotal characters in at most
// kMaxLines lines, so beyond a few kilobytes it could only go on in NUL bytes,
// which no question file holds, and reading on would let a huge or sparse file
// (whose holes read as NUL bytes) hold the quiz for as long as reading it takes.
inline constexpr long kMaxFileBytes = 1L << 20;

inline constexpr std::string_view kAlteredFileText = "YOU HAVE ILLEGALLY ALTERED THE PROGRAM!";

enum class Marker { none, question, choices, answer };

// Which marker a line is: "AA"/"aa" opens a question, "QQ"/"qq" opens its
// choices, "CC"/"cc" its answer; the rest of the line does not matter.
Marker markerOf(std::string_view line);

// A choice line that takes a row but is not shown.
bool isPlaceholder(std::string_view choice);

// The screen a test starts on: cleared, no key line, the cursor at the top left
// in the test's colour.
void startTestScreen(Console& console);

// Clears the screen for the test, reads the whole file into `run` and closes it.
// A file whose total is not accepted is rejected (the program ends); a file
// that cannot be opened or read ends the program through the failure stop.
void loadQuestionFile(Console& console, TestRun& run, std::string_view fileName);

// Builds the question records from the marker lines and shows the question
// count. A file outside the question format or beyond the tables' capacities is
// rejected as an altered file.
void indexQuestions(Console& console, TestRun& run);

// Shows the altered-file text and ends the program.
[[noreturn]] void rejectQuestionFile(Console& console);

}  // namespace quorvane
