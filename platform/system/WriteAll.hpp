#pragma once

#include <string_view>

namespace quorvane {

// Writes all of `text` to `fd`, going on after interruptions and waiting
// for room where the descriptor does not block. Returns false
// at the first other error: the terminal has gone (EIO) or nothing reads the
// pipe any more (EPIPE, with SIGPIPE ignored); what was not written is
// dropped, since there is nowhere left to report it.
bool writeAll(int fd, std::string_view text);

}  // namespace quorvane
