// The question file format stated on its own, apart from the walk that the quiz
// indexes by and the checker reports from: the judge of both in the fuzz checks
// and the checker's tests.
#pragma once

#include <span>
#include <string>

namespace quorvane::testing {

// Whether the quiz takes these lines as questions: the markers, in file order,
// are n times AA QQ CC then one closing AA, each answer the one line between
// its CC and the next AA, within the tables' capacities and the quiz's 700 lines.
bool formatAllows(std::span<const std::string> lines);

}  // namespace quorvane::testing
