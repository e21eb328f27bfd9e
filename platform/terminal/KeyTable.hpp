#pragma once

#include <array>
#include <span>
#include <string_view>

#include "console/Key.hpp"

namespace quorvane {

// One key a terminal can send as a sequence, and the PC key it stands for:
// its terminfo name, whose bytes the terminal's description gives (none for
// the keypad's keys that terminfo does not name), and the bytes that other
// terminals send for it whatever the description says.
struct KnownKey {
    std::string_view name;  // terminfo's name; empty where it has none
    Key key;
    std::array<std::string_view, 4> variants;  // unused places empty
};

// Every key the program reads as a sequence, in one table: the cursor keys
// in both cursor modes, the editing keys (of the VT220, rxvt and the Linux
// console too), the keypad's corners as the PC keypad has them without Num
// Lock, keypad Enter and its other keys in application mode (a keypad digit
// is the digit, as with Num Lock on), Backspace and the function keys (of
// the VT100, the VT220 and the Linux console).
std::span<const KnownKey> knownKeys();

}  // namespace quorvane
