#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace quorvane {

// The Unicode character that shows byte `byte` of code page 437 (the PC's text
// screen), control codes included, so no byte ever reaches a terminal raw.
char32_t cp437Glyph(std::uint8_t byte);

// The byte of code page 437 for a printable character typed on the keyboard.
std::optional<std::uint8_t> cp437FromUnicode(char32_t c);

// An ASCII character that looks like the glyph of `byte` (`e` for é, `-` for ─,
// `#` for █), or '?' where none does; printable ASCII is itself.
char asciiLookAlike(std::uint8_t byte);

// Every byte's glyph in UTF-8.
std::array<std::string, 256> utf8Glyphs();

}  // namespace quorvane
