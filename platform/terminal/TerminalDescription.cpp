#include "terminal/TerminalDescription.hpp"

#include <cstdlib>
#include <cstring>

#include "system/ProgramEnd.hpp"

// Last: terminfo's header defines a macro for every capability name.
#include <term.h>

namespace quorvane {

namespace {

constexpr const char* kExample = "for example TERM=xterm-256color";

// The raw capability string (parameters and padding as stored), or null.
const char* raw(const char* name) {
    const char* value = tigetstr(name);
    return value == reinterpret_cast<const char*>(-1) ? nullptr : value;
}

std::string finished(const char* value) {
    return value != nullptr ? withoutPadding(value) : std::string();
}

}  // namespace

std::string withoutPadding(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '$' && i + 1 < text.size() && text[i + 1] == '<') {
            // A delay in milliseconds: digits, a decimal point, then "*"
            // (per line affected) and "/" (mandatory) in any order.
            std::size_t end = i + 2;
            while (end < text.size() && (std::strchr("0123456789.*/", text[end]) != nullptr)) ++end;
            if (end > i + 2 && end < text.size() && text[end] == '>') {
                i = end;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

TerminalDescription::TerminalDescription(int fd) {
    const char* term = std::getenv("TERM");
    if (term == nullptr || *term == '\0') {
        throw NoTerminal(
            std::string("TERM is not set, so the terminal's type is not known; set TERM to it (") +
            kExample + ")");
    }
    int status = 0;
    if (setupterm(term, fd, &status) != 0) {
        if (status == -1) {
            throw NoTerminal(
                std::string("no terminal descriptions (terminfo) were found for TERM=") + term +
                "; install them (package ncurses-base) or set TERM to a type described here");
        }
        throw NoTerminal(std::string("the terminal type TERM=") + term +
                         " is not known here; set TERM to your terminal's type (" + kExample + ")");
    }
    if (raw("cup") == nullptr) {
        throw NoTerminal(
            std::string("the terminal type TERM=") + term +
            " cannot move the cursor, which the quiz needs; set TERM to your terminal's type (" +
            kExample + ")");
    }
}

TerminalDescription::~TerminalDescription() {
    del_curterm(cur_term);
}

std::string TerminalDescription::text(const char* name) const {
    return finished(raw(name));
}

std::string TerminalDescription::text(const char* name, int parameter) const {
    const char* value = raw(name);
    return value != nullptr ? finished(tiparm(value, parameter)) : std::string();
}

std::string TerminalDescription::text(const char* name, int first, int second) const {
    const char* value = raw(name);
    return value != nullptr ? finished(tiparm(value, first, second)) : std::string();
}

bool TerminalDescription::has(const char* name) const {
    return raw(name) != nullptr;
}

bool TerminalDescription::flag(const char* name) const {
    return tigetflag(name) > 0;
}

int TerminalDescription::number(const char* name) const {
    return tigetnum(name);
}

// Home and erase below rather than `clear`, which on some terminals also
// empties the scrollback the user had before the quiz.
std::string TerminalDescription::clearScreen() const {
    if (!has("ed")) return text("clear");
    return (has("home") ? text("home") : text("cup", 0, 0)) + text("ed");
}

TerminalStrings TerminalDescription::frameStrings() const {
    TerminalStrings strings;
    // Each string is looked up once; only the parameters change per call.
    strings.moveTo = [cup = raw("cup")](int row, int column) {
        return finished(tiparm(cup, row, column));
    };
    auto parameterized = [](const char* value) {
        return [value](int parameter) {
            return value != nullptr ? finished(tiparm(value, parameter)) : std::string();
        };
    };
    strings.foreground = parameterized(raw("setaf"));
    strings.background = parameterized(raw("setab"));
    strings.cursorUp = parameterized(raw("cuu"));
    strings.cursorRight = parameterized(raw("cuf"));
    strings.reset = text("sgr0");
    strings.bold = text("bold");
    strings.blink = text("blink");
    strings.clearScreen = clearScreen();
    strings.clearToEnd = text("el");
    strings.showCursor = text("cnorm");
    strings.hideCursor = text("civis");
    const int colors = number("colors");
    strings.colors = colors >= 8 && has("setaf") && has("setab");
    strings.manyColors = colors >= 16;
    strings.backColorErase = flag("bce");
    return strings;
}

std::vector<KeySequence> TerminalDescription::keys() const {
    std::vector<KeySequence> sequences;
    for (const KeyCapability& capability : kKeyCapabilities) {
        if (const char* value = raw(capability.name); value != nullptr && *value != '\0') {
            sequences.push_back({value, capability.key});
        }
    }
    return sequences;
}

}  // namespace quorvane
