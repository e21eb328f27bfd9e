#pragma once

#include <algorithm>
#include <string_view>

#include "quiz/AcceptedTotals.hpp"
#include "quiz/LineReader.hpp"
#include "quiz/QuestionFormat.hpp"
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

// Whether the quiz takes a question file, or rejects it as altered. Reading
// and indexing only tell; the test's flow shows the rejection (TestFlow).
enum class FileVerdict { accepted, rejected };

// Which content totals a file may have: those of the shipped files (the quiz's
// tests), or any (an author's draft, played by quorvane-check --play).
enum class ContentTotals { shipped, any };

// Reads the whole file into `run` and closes it. A file whose total is not
// accepted (unless any total is), or too long to be one of the shipped files,
// is rejected; a file that cannot be opened or read throws the Failure of the
// failure stop.
[[nodiscard]] FileVerdict loadQuestionFile(TestRun& run, std::string_view fileName,
                                           ContentTotals totals = ContentTotals::shipped);

// Builds the question records from the marker lines, every question pending. A
// file outside the question format or beyond the tables' capacities is rejected.
[[nodiscard]] FileVerdict indexQuestions(TestRun& run);

}  // namespace quorvane
