#pragma once

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/Console.hpp"
#include "quiz/TestRun.hpp"

namespace quorvane {

// The content totals of the three shipped question files (data/quest1, quest2,
// quest3, in that order). Any of them is accepted for any test; a file with
// another total has been altered.
inline constexpr std::array<long, 3> acceptedTotals{4551, 4494, 3270};

constexpr bool isAcceptedTotal(long total) {
    return std::find(acceptedTotals.begin(), acceptedTotals.end(), total) != acceptedTotals.end();
}

// Reading stops once a file's total passes this: it can no longer be accepted.
inline constexpr long kLargestAcceptedTotal =
    *std::max_element(acceptedTotals.begin(), acceptedTotals.end());

// A file longer than this holds more than its tables can, even in NUL bytes,
// which count for nothing: it is rejected without reading on to its end.
inline constexpr long kMaxFileBytes = 1L << 20;

inline constexpr std::string_view kAlteredFileText = "YOU HAVE ILLEGALLY ALTERED THE PROGRAM!";

// Splits a question file's bytes into the run's lines, one byte at a time:
// CR LF and a lone CR end a line, any other LF is an ordinary character (and so
// is a CR right after such a LF), NUL is dropped, Ctrl-Z ends the file.
class LineReader {
public:
    // `totalLimit`: the content total past which the file cannot be accepted.
    LineReader(TestRun& run, long totalLimit) : run_(run), totalLimit_(totalLimit) {}

    // Takes the file's next byte, or -1 at its physical end. Returns whether more
    // bytes are wanted: false at the end of the file, and as soon as the file has
    // more lines or a larger total than any acceptable file.
    bool take(int byte);

    // The file went beyond the line table or the largest accepted total.
    bool beyondLimits() const { return beyondLimits_; }

private:
    bool stop(bool beyondLimits);

    TestRun& run_;
    long totalLimit_;
    bool inLine_ = false;
    bool afterLineEndCr_ = false;
    bool afterOrdinaryLf_ = false;
    bool done_ = false;
    bool beyondLimits_ = false;
};

enum class Marker { none, question, choices, answer };

// Which marker a line is: "AA"/"aa" opens a question, "QQ"/"qq" opens its
// choices, "CC"/"cc" its answer; the rest of the line does not matter.
Marker markerOf(std::string_view line);

// A choice line that takes a row but is not shown.
bool isPlaceholder(std::string_view choice);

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
