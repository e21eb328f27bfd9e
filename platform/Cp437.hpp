#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quorvane {

// The Unicode character that shows byte `byte` of code page 437 (the PC's text
// screen), control codes included, so no byte ever reaches a terminal raw.
char32_t cp437Glyph(std::uint8_t byte);

// The byte of code page 437 for a printable character typed on the keyboard.
std::optional<std::uint8_t> cp437FromUnicode(char32_t c);

// What a terminal can show for a byte: the code page 437 glyph where the locale
// is Unicode, else the byte itself when it is printable ASCII and '?' otherwise.
char32_t terminalGlyph(std::uint8_t byte, bool unicode);

// Appends `c` to `out` in UTF-8.
void appendUtf8(std::string& out, char32_t c);

}  // namespace quorvane
