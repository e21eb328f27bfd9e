/*
 * Builds the bytes of question files for tests and measures how much content they hold. Both
 * crlfLines overloads go through one template, and paddedTo measures its input with contentTotal
 * before putting dot lines in front.
 */
#include "QuestionFiles.hpp"

#include <algorithm>
#include <stdexcept>

#include "quiz/LineReader.hpp"

namespace quorvane::testing {

namespace {

template <typename Lines>
std::string joined(const Lines& lines) {
    std::string bytes;
    for (const auto& line : lines) bytes.append(line).append("\r\n");
    return bytes;
}

}  // namespace

std::string crlfLines(std::initializer_list<std::string_view> lines) {
    return joined(lines);
}

std::string crlfLines(const std::vector<std::string>& lines) {
    return joined(lines);
}

long contentTotal(std::string_view bytes) {
    long total = 0;
    for (const std::string& line : readLines(bytes)) total += static_cast<long>(line.size());
    return total;
}

std::string paddedTo(long total, std::string_view bytes, std::size_t width) {
    const long have = contentTotal(bytes);
    // Padding can only add characters, so a larger total cannot be brought down. An equal one
    // skips the loop and returns the bytes unchanged.
    if (have > total) {
        throw std::invalid_argument("the file already holds " + std::to_string(have) +
                                    " characters, more than " + std::to_string(total));
    }
    std::string padded;
    // Only the dots count towards the gap, not the CR LF. A gap of 150 at width 70 gives lines of
    // 70, 70 and 10 dots. The width must be at least 1 for the gap to shrink.
    for (auto missing = static_cast<std::size_t>(total - have); missing > 0;) {
        const std::size_t length = std::min(missing, width);
        padded.append(length, '.').append("\r\n");
        missing -= length;
    }
    return padded.append(bytes);
}

}  // namespace quorvane::testing
