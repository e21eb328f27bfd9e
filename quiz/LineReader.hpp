#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "quiz/TestRun.hpp"

namespace quorvane {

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
    // Why the reader stops taking bytes.
    enum class Stop { endOfFile, beyondLimits };
    bool stop(Stop why);

    TestRun& run_;
    long totalLimit_;
    bool inLine_ = false;
    bool afterLineEndCr_ = false;
    bool afterOrdinaryLf_ = false;
    bool done_ = false;
    bool beyondLimits_ = false;
};

// Every line of a question file as the quiz reads it, also past the 700 it holds.
std::vector<std::string> readLines(std::string_view bytes);

}  // namespace quorvane
