#pragma once

#include <string_view>

namespace quorvane {

// Writes all of `text` to `fd`, going on after interruptions; stops at the
// first other error, since there is nowhere left to report it.
void writeAll(int fd, std::string_view text);

}  // namespace quorvane
