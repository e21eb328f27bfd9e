#include "terminal/KeyCharset.hpp"

#include <langinfo.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "console/Cp437.hpp"

namespace quorvane {

KeyCharset localeKeyCharset() {
    KeyCharset charset;
    charset.utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    // Another character set of several bytes a character has no PC characters
    // to offer beyond ASCII: its keys still count as key presses.
    if (charset.utf8 || MB_CUR_MAX != 1) return charset;
    for (int byte = 0x80; byte < 0x100; ++byte) {
        const char text = static_cast<char>(byte);
        wchar_t wide = 0;
        std::mbstate_t state{};
        if (std::mbrtowc(&wide, &text, 1, &state) != 1) continue;
        if (const auto pc = cp437FromUnicode(static_cast<char32_t>(wide)))
            charset.highBytes[byte - 0x80] = *pc;
    }
    return charset;
}

}  // namespace quorvane
