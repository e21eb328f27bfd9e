/*
 * Collects the marker lines with their line numbers, then checks them in groups of three, so text
 * and choice lines are counted only as gaps between markers.
 */
#include "support/FormatModel.hpp"

#include <vector>

#include "quiz/QuestionFormat.hpp"
#include "quiz/TestRun.hpp"

namespace quorvane::testing {

bool formatAllows(std::span<const std::string> lines) {
    if (lines.size() > static_cast<std::size_t>(kMaxLines)) return false;
    struct Mark {
        Marker kind;
        int line;
    };
    std::vector<Mark> marks;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Marker kind = markerOf(lines[i]);
        if (kind != Marker::none) marks.push_back({kind, static_cast<int>(i) + 1});
    }
    // n questions give 3n + 1 markers, hence the remainder of 1: 7 markers are 7 / 3 = 2 questions
    // and the closing one.
    if (marks.size() < 4 || marks.size() % 3 != 1) return false;
    const int n = static_cast<int>(marks.size() / 3);
    if (n > kMaxQuestions) return false;
    int texts = 0;
    int choices = 0;
    for (int k = 0; k < n; ++k) {
        const Mark& a = marks[3 * k];
        const Mark& q = marks[3 * k + 1];
        const Mark& c = marks[3 * k + 2];
        const Mark& next = marks[3 * k + 3];
        if (a.kind != Marker::question || q.kind != Marker::choices || c.kind != Marker::answer ||
            next.kind != Marker::question || next.line != c.line + 2) {
            return false;
        }
        texts += q.line - a.line - 1;
        choices += c.line - q.line - 1;
    }
    return texts <= kMaxTextLines && choices <= kMaxChoiceLines;
}

}  // namespace quorvane::testing
