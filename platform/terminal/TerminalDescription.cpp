/*
 * Loads the terminfo entry that TERM names into an array indexed by Capability, plus a few
 * numbers, a flag and the key sequences, and answers later requests from those copies. Plain
 * strings come back as stored; those with parameters go through applied(), which has terminfo work
 * out the final bytes. That step still leans on terminfo's global cur_term, set by the constructor
 * and freed by the destructor, so the functions handed out by frameStrings() must not be called
 * once the description is gone.
 */
#include "terminal/TerminalDescription.hpp"

#include <cstdlib>
#include <cstring>

#include "system/ProgramEnd.hpp"
#include "terminal/KeyTable.hpp"

// Last: terminfo's header defines a macro for every capability name.
#include <term.h>

namespace quorvane {

namespace {

constexpr const char* kExample = "for example TERM=xterm-256color";

struct CapabilityName {
    Capability capability;
    const char* name;
};

// terminfo's name of each capability, in the order of the enum.
constexpr std::array<CapabilityName, kCapabilityCount> kCapabilityNames = {{
    {Capability::enterAlternateScreen, "smcup"},
    {Capability::leaveAlternateScreen, "rmcup"},
    {Capability::keypadOn, "smkx"},
    {Capability::keypadOff, "rmkx"},
    {Capability::beep, "bel"},
    {Capability::attributesOff, "sgr0"},
    {Capability::bold, "bold"},
    {Capability::blink, "blink"},
    {Capability::cursorNormal, "cnorm"},
    {Capability::cursorInvisible, "civis"},
    {Capability::clear, "clear"},
    {Capability::home, "home"},
    {Capability::clearBelow, "ed"},
    {Capability::clearLineEnd, "el"},
    {Capability::askCursor, "u7"},
    {Capability::cursorReport, "u6"},
    {Capability::moveTo, "cup"},
    {Capability::foreground, "setaf"},
    {Capability::background, "setab"},
    {Capability::cursorUp, "cuu"},
    {Capability::cursorRight, "cuf"},
}};

// Also catches a forgotten row: the array has kCapabilityCount places, so a missing one leaves a
// zeroed entry at the end, whose capability 0 does not match its index, and the build stops.
constexpr bool inEnumOrder() {
    for (std::size_t i = 0; i < kCapabilityNames.size(); ++i) {
        if (static_cast<std::size_t>(kCapabilityNames[i].capability) != i) return false;
    }
    return true;
}
static_assert(inEnumOrder(), "kCapabilityNames must follow the order of Capability");

// The raw capability string (parameters and padding as stored), or null.
const char* raw(const char* name) {
    // tigetstr answers null for a capability the terminal lacks and (char*)-1 for a name that is
    // no string capability; callers see null for both.
    const char* value = tigetstr(name);
    return value == reinterpret_cast<const char*>(-1) ? nullptr : value;
}

// A parameterised string with its parameters applied.
std::string applied(const std::optional<std::string>& value, int first, int second = 0) {
    // tiparm returns a buffer that its next call may overwrite, so the result is copied at once. A
    // string with one parameter ignores the second.
    return value ? std::string(tiparm(value->c_str(), first, second)) : std::string();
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
            // In "$<5>" end stops at the '>', i moves there and the loop steps past it. "$<>" and
            // an unclosed "$<5" are no marks and are copied as they stand.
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
    // With a status pointer given, setupterm returns its failure; with null it would print a
    // message and exit the program itself. Status -1 means that no terminfo database was found.
    if (setupterm(term, fd, &status) != 0) {
        if (status == -1) {
            throw NoTerminal(
                std::string("no terminal descriptions (terminfo) were found for TERM=") + term +
                "; install them (package ncurses-base) or set TERM to a type described here");
        }
        throw NoTerminal(std::string("the terminal type TERM=") + term +
                         " is not known here; set TERM to your terminal's type (" + kExample + ")");
    }
    for (const CapabilityName& entry : kCapabilityNames) {
        // An absent capability leaves its optional empty, which is what has() tests; one present
        // but empty still counts as had.
        if (const char* value = raw(entry.name))
            strings_[static_cast<std::size_t>(entry.capability)] = withoutPadding(value);
    }
    if (!has(Capability::moveTo)) {
        // The destructor does not run for an object whose constructor throws, so the entry is
        // freed here.
        del_curterm(cur_term);
        throw NoTerminal(
            std::string("the terminal type TERM=") + term +
            " cannot move the cursor, which the quiz needs; set TERM to your terminal's type (" +
            kExample + ")");
    }
    lines_ = tigetnum("lines");
    columns_ = tigetnum("cols");
    colors_ = tigetnum("colors");
    // tigetflag gives 0 for an absent flag and -1 for a name that is no flag, hence the
    // comparison.
    backColorErase_ = tigetflag("bce") > 0;
    for (const KnownKey& known : knownKeys()) {
        if (known.name.empty()) continue;
        if (const char* value = raw(std::string(known.name).c_str());
            value != nullptr && *value != '\0')
            keys_.push_back({value, known.key});
    }
}

TerminalDescription::~TerminalDescription() {
    // The parameters are applied through the description's own state until the end.
    del_curterm(cur_term);
}

// For a capability with parameters this gives the unexpanded form, which is what Terminal compares
// for cursorReport. The static empty string keeps the returned reference valid.
const std::string& TerminalDescription::text(Capability capability) const {
    static const std::string none;
    const std::optional<std::string>& value = string(capability);
    return value ? *value : none;
}

std::string TerminalDescription::text(Capability capability, int parameter) const {
    return applied(string(capability), parameter);
}

std::string TerminalDescription::text(Capability capability, int first, int second) const {
    return applied(string(capability), first, second);
}

// Home and erase below rather than `clear`, which on some terminals also
// empties the scrollback the user had before the quiz.
std::string TerminalDescription::clearScreen() const {
    if (!has(Capability::clearBelow)) return text(Capability::clear);
    // Falling back on moveTo is sound because the constructor refuses a description without it.
    return (has(Capability::home) ? text(Capability::home) : text(Capability::moveTo, 0, 0)) +
           text(Capability::clearBelow);
}

TerminalStrings TerminalDescription::frameStrings() const {
    TerminalStrings strings;
    // Each string is copied once; only the parameters change per call.
    strings.moveTo = [cup = string(Capability::moveTo)](int row, int column) {
        return applied(cup, row, column);
    };
    auto parameterized = [this](Capability capability) {
        // Captures its own copy of the string and not `this`, which only the outer lambda uses
        // while frameStrings() runs.
        return [value = string(capability)](int parameter) { return applied(value, parameter); };
    };
    strings.foreground = parameterized(Capability::foreground);
    strings.background = parameterized(Capability::background);
    // Left unset where the capability is missing, unlike the colour functions above, which are set
    // regardless and then return an empty string.
    if (has(Capability::cursorUp)) strings.cursorUp = parameterized(Capability::cursorUp);
    if (has(Capability::cursorRight)) strings.cursorRight = parameterized(Capability::cursorRight);
    strings.reset = text(Capability::attributesOff);
    strings.bold = text(Capability::bold);
    strings.blink = text(Capability::blink);
    strings.clearScreen = clearScreen();
    strings.clearToEnd = text(Capability::clearLineEnd);
    strings.showCursor = text(Capability::cursorNormal);
    strings.hideCursor = text(Capability::cursorInvisible);
    // An absent count is negative and so means no colours; 8 gives colors alone, 256 gives
    // manyColors as well.
    strings.colors = colors_ >= 8 && has(Capability::foreground) && has(Capability::background);
    strings.manyColors = colors_ >= 16;
    strings.backColorErase = backColorErase_;
    return strings;
}

}  // namespace quorvane
