#pragma once

#include <cstdint>

namespace quorvane {

// A key as the PC keyboard reports it: one character, or for function and
// cursor keys a zero character and the scan code.
struct Key {
    std::uint8_t code = 0;  // the character (code page 437); 0 for an extended key
    std::uint8_t scan = 0;  // the scan code of an extended key

    static constexpr Key character(std::uint8_t c) { return Key{c, 0}; }
    static constexpr Key extended(std::uint8_t s) { return Key{0, s}; }
    constexpr bool isExtended() const { return code == 0; }
    friend constexpr bool operator==(Key, Key) = default;
};

namespace keys {
inline constexpr std::uint8_t kCtrlC = 3;
inline constexpr std::uint8_t kBackspace = 8;
inline constexpr std::uint8_t kEnter = 13;
inline constexpr std::uint8_t kEsc = 27;

// Scan codes of the extended keys.
inline constexpr std::uint8_t kF1 = 59;  // F1..F10 are 59..68
inline constexpr std::uint8_t kF10 = 68;
inline constexpr std::uint8_t kF11 = 133;
inline constexpr std::uint8_t kF12 = 134;
inline constexpr std::uint8_t kHome = 71;
inline constexpr std::uint8_t kUp = 72;
inline constexpr std::uint8_t kPageUp = 73;
inline constexpr std::uint8_t kLeft = 75;
inline constexpr std::uint8_t kRight = 77;
inline constexpr std::uint8_t kEnd = 79;
inline constexpr std::uint8_t kDown = 80;
inline constexpr std::uint8_t kPageDown = 81;
inline constexpr std::uint8_t kInsert = 82;
inline constexpr std::uint8_t kDelete = 83;
// Ctrl-Break, which the PC reports without a character; terminals have no such key.
inline constexpr std::uint8_t kBreak = 0xFF;
// A key the terminal reports that has no PC scan code of its own.
inline constexpr std::uint8_t kUnknown = 0;
}  // namespace keys

// Ctrl-C or Ctrl-Break: the keys that break off an answer being typed.
constexpr bool isBreakKey(Key key) {
    return key.isExtended() ? key.scan == keys::kBreak : key.code == keys::kCtrlC;
}

}  // namespace quorvane
