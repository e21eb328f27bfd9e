#pragma once

#include <cstdint>
#include <optional>

namespace quorvane {

// The Unicode character that shows byte `byte` of code page 437 (the PC's text
// screen), control codes included, so no byte ever reaches a terminal raw.
char32_t cp437Glyph(std::uint8_t byte);

// The byte of code page 437 for a printable character typed on the keyboard.
std::optional<std::uint8_t> cp437FromUnicode(char32_t c);

}  // namespace quorvane
