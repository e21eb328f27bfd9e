#pragma once

#include <string>

namespace quorvane {

// Appends `c` to `out` in UTF-8.
void appendUtf8(std::string& out, char32_t c);

}  // namespace quorvane
