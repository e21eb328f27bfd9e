#include "terminal/LocaleGlyphs.hpp"

#include <langinfo.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <cwchar>

#include "console/Cp437.hpp"

namespace quorvane {

namespace {

bool localeIsUtf8() {
    return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

// A byte that a terminal may obey as a control: C0, DEL and C1 (0x80-0x9F),
// which a terminal in an 8-bit mode takes as CSI, OSC and the rest, whatever
// character the locale's character set puts there (KOI8-R its box lines).
bool isControl(unsigned char byte) {
    return byte < 0x20 || byte == 0x7F || (byte >= 0x80 && byte < 0xA0);
}

// The locale's bytes for a Unicode character that fills one column, or empty
// where it has none or only bytes that are controls to a terminal.
// The C library's wide characters are Unicode code points (__STDC_ISO_10646__).
std::string inLocale(char32_t glyph) {
    const auto wide = static_cast<wchar_t>(glyph);
    if (wcwidth(wide) != 1) return {};
    char bytes[MB_LEN_MAX];
    std::mbstate_t state{};
    const std::size_t length = std::wcrtomb(bytes, wide, &state);
    if (length == static_cast<std::size_t>(-1) || length == 0) return {};
    const std::string text(bytes, length);
    if (std::ranges::any_of(text, [](char c) { return isControl(static_cast<unsigned char>(c)); }))
        return {};
    return text;
}

}  // namespace

std::array<std::string, 256> localeGlyphs() {
    if (localeIsUtf8()) return utf8Glyphs();
    std::array<std::string, 256> glyphs;
    for (int byte = 0; byte < 256; ++byte) {
        const auto pc = static_cast<std::uint8_t>(byte);
        glyphs[pc] = byte >= 0x20 && byte < 0x7F ? std::string(1, static_cast<char>(byte))
                                                 : inLocale(cp437Glyph(pc));
        if (glyphs[pc].empty()) glyphs[pc] = std::string(1, asciiLookAlike(pc));
    }
    return glyphs;
}

}  // namespace quorvane
