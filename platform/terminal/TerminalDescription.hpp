#pragma once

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

// The description of the user's terminal ($TERM) in the terminfo database,
// read once at start; the only file that includes terminfo's header.
class TerminalDescription {
  public:
    // Reads the description for the terminal at `fd`. Throws NoTerminal when
    // TERM is unset, names no known description, or names one that cannot
    // move the cursor (dumb), so the quiz could not be shown.
    explicit TerminalDescription(int fd);
    ~TerminalDescription();
    TerminalDescription(const TerminalDescription&) = delete;
    TerminalDescription& operator=(const TerminalDescription&) = delete;

    // A string capability with its parameters applied and its padding
    // removed; empty where the description has none.
    std::string text(const char* name) const;
    std::string text(const char* name, int parameter) const;
    std::string text(const char* name, int first, int second) const;
    bool has(const char* name) const;
    bool flag(const char* name) const;
    int number(const char* name) const;

    // Blanks the screen in the current colours, cursor home.
    std::string clearScreen() const;
    // The control strings the frame writer uses (its glyphs are left as they are).
    TerminalStrings frameStrings() const;
    // The description's keys that have a PC meaning.
    std::vector<KeySequence> keys() const;
};

}  // namespace quorvane
