#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/FrameWriter.hpp"
#include "terminal/KeyDecoder.hpp"

namespace quorvane {

// A capability string without its padding marks (`$<5>`, `$<2*/>`): they ask
// a slow terminal's sender for delays, which no terminal today needs, and
// sent as they stand they show as text.
std::string withoutPadding(std::string_view text);

// The string capabilities the program sends, named by what they do (their
// terminfo names beside them). The last five take parameters.
enum class Capability : std::size_t {
    enterAlternateScreen,  // smcup
    leaveAlternateScreen,  // rmcup
    keypadOn,              // smkx: the keypad sends its application keys
    keypadOff,             // rmkx
    beep,                  // bel
    attributesOff,         // sgr0
    bold,                  // bold
    blink,                 // blink
    cursorNormal,          // cnorm
    cursorInvisible,       // civis
    clear,                 // clear: the screen blanked, cursor home
    home,                  // home
    clearBelow,            // ed
    clearLineEnd,          // el
    askCursor,             // u7: the terminal answers with the cursor's position
    cursorReport,          // u6: the form of that answer (read, never sent)
    moveTo,                // cup (row, column), counted from 0
    foreground,            // setaf (colour)
    background,            // setab (colour)
    cursorUp,              // cuu (count)
    cursorRight,           // cuf (count)
};
inline constexpr std::size_t kCapabilityCount =
    static_cast<std::size_t>(Capability::cursorRight) + 1;

// The description of the user's terminal ($TERM) in the terminfo database,
// read once at start into a table: every capability the program uses, with
// its padding stripped, and the keys. The only file that includes terminfo's
// header; nothing is looked up by name after the constructor.
class TerminalDescription {
  public:
    // Reads the description for the terminal at `fd`. Throws NoTerminal when
    // TERM is unset, names no known description, or names one that cannot
    // move the cursor (dumb), so the quiz could not be shown.
    explicit TerminalDescription(int fd);
    ~TerminalDescription();
    TerminalDescription(const TerminalDescription&) = delete;
    TerminalDescription& operator=(const TerminalDescription&) = delete;

    bool has(Capability capability) const { return string(capability).has_value(); }
    // The capability's string, empty where the description has none; the
    // forms with numbers apply them as its parameters.
    const std::string& text(Capability capability) const;
    std::string text(Capability capability, int parameter) const;
    std::string text(Capability capability, int first, int second) const;

    // The size the description gives, for a terminal whose size the kernel
    // does not know; -1 where it gives none.
    int lines() const { return lines_; }
    int columns() const { return columns_; }

    // Blanks the screen in the current colours, cursor home.
    std::string clearScreen() const;
    // The control strings the frame writer uses (its glyphs are left as they are).
    TerminalStrings frameStrings() const;
    // The description's keys that have a PC meaning.
    const std::vector<KeySequence>& keys() const { return keys_; }

  private:
    const std::optional<std::string>& string(Capability capability) const {
        return strings_[static_cast<std::size_t>(capability)];
    }

    std::array<std::optional<std::string>, kCapabilityCount> strings_;
    int lines_ = -1;
    int columns_ = -1;
    int colors_ = -1;
    bool backColorErase_ = false;
    std::vector<KeySequence> keys_;
};

}  // namespace quorvane
