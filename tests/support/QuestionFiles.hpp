// Question files made for tests: lines joined as the shipped files have them,
// and padded to a content total the quiz accepts the honest way, with lines
// before the first question that are read and counted but never shown.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::testing {

// Lines joined with CR LF, each line ended.
std::string crlfLines(std::initializer_list<std::string_view> lines);
std::string crlfLines(const std::vector<std::string>& lines);

// The content total of `bytes` as the loader counts it.
long contentTotal(std::string_view bytes);

// The longest padding line that paddedTo writes unless told otherwise, and the
// width that makes all the padding one line.
inline constexpr std::size_t kPadWidth = 70;
inline constexpr std::size_t kOnePadLine = static_cast<std::size_t>(-1);

// `bytes` behind lines of dots (never a marker), each at most `width` long,
// that bring its content total to `total`. Throws std::invalid_argument when
// `bytes` alone hold more.
std::string paddedTo(long total, std::string_view bytes, std::size_t width = kPadWidth);

}  // namespace quorvane::testing
