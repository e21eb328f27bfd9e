#pragma once

#include <array>
#include <string>

namespace quorvane {

// What shows each byte of code page 437 in the current locale (LC_CTYPE): its glyph in UTF-8 where
// the locale is UTF-8; in any other character set the locale's own character for the glyph, as the
// C library converts it, where it has one a column wide that is no control to a terminal (no byte
// 0x80-0x9F), and else an ASCII look-alike.
std::array<std::string, 256> localeGlyphs();

}  // namespace quorvane
