#pragma once

#include <array>
#include <cstdint>

namespace quorvane {

// How the terminal sends characters beyond ASCII: UTF-8, or one byte each in
// a single-byte character set, given as the code page 437 byte of each byte
// 0x80-0xFF (0 where the PC has no such character).
struct KeyCharset {
    bool utf8 = true;
    std::array<std::uint8_t, 128> highBytes{};
};

// How the keyboard's characters beyond ASCII arrive in the current locale
// (LC_CTYPE): UTF-8, or the locale's single-byte character set as the C
// library converts it.
KeyCharset localeKeyCharset();

}  // namespace quorvane
