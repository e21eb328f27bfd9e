#pragma once

#include <array>
#include <string>

#include "terminal/KeyDecoder.hpp"

namespace quorvane {

// Code page 437 in the characters of the current locale (LC_CTYPE), both ways.

// What shows each byte on the terminal: its glyph in UTF-8 where the locale
// is UTF-8; in any other character set the locale's own character for the
// glyph, as the C library converts it, where it has one a column wide, and
// else an ASCII look-alike.
std::array<std::string, 256> localeGlyphs();

// How the keyboard's characters beyond ASCII arrive in the current locale.
KeyCharset localeKeyCharset();

}  // namespace quorvane
