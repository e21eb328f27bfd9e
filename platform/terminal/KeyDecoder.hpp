#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/Key.hpp"
#include "terminal/KeyCharset.hpp"

namespace quorvane {

// The bytes one key sends, and the PC key they stand for.
struct KeySequence {
    std::string bytes;
    Key key;
};

// Whether more bytes may still come soon after those read, or the wait for
// them is over.
enum class MoreBytes { mayFollow, none };

// A cursor position the terminal reported, counted from 1.
struct CursorPosition {
    int row = 0;
    int column = 0;
    friend bool operator==(const CursorPosition&, const CursorPosition&) = default;
};

// Whether the terminal was asked where its cursor is and has not answered:
// its answer, ESC [ row ; column R, is then the cursor's position, not a key
// (the same bytes are Shift-F3 and the like, which are not looked for
// meanwhile).
enum class CursorReport { notExpected, expected };

// What the terminal's bytes may hold besides keys.
struct AlsoExpected {
    std::optional<unsigned char> suspendByte;  // the terminal's suspend character
    CursorReport cursorReport = CursorReport::notExpected;
};

// Whether `bytes` are the start of a cursor report beyond the Esc and [ that
// begin most keys too (a digit follows), with the rest of the report still
// to come: the terminal's answer on its way, worth a longer wait than a key.
bool beginsCursorReport(std::string_view bytes);

// Turns the bytes a terminal sends into PC keys, the suspend character and
// the cursor's report. It is a pure function of the bytes already read: it
// never reads the terminal itself, it only says when the bytes so far are the
// start of something longer. Each thing it recognises says one of three: it
// is whole (its length), it needs more bytes (length 0), or the bytes are
// not its own (and the next reading is tried).
class KeyDecoder {
  public:
    // `terminalKeys` (from the terminal's description) come before the common
    // variants, so a description that gives other bytes a meaning wins.
    explicit KeyDecoder(std::vector<KeySequence> terminalKeys, KeyCharset charset = {});

    struct Result {
        Result() = default;
        Result(std::size_t used, std::optional<Key> typed) : length(used), key(typed) {}

        std::size_t length = 0;  // bytes used; 0: they begin something that needs more
        std::optional<Key> key;  // none: no key (bytes dropped, or one of the two below)
        bool suspend = false;    // the suspend character
        std::optional<CursorPosition> cursorReport;
    };

    // The first key (or suspend character, or cursor report) of `bytes`.
    // Where no more bytes follow (the wait for the rest of a sequence is
    // over), a lone Esc is the Esc key, and a sequence cut short is taken as
    // it stands.
    Result decode(std::string_view bytes, MoreBytes more, const AlsoExpected& also = {}) const;

    struct Keys {
        std::vector<Key> keys;
        std::size_t length = 0;  // bytes used; the rest begins a key that needs more
        bool suspend = false;    // the suspend character came among them
        std::optional<CursorPosition> cursorReport;  // the first report, if expected
    };
    // Everything at the start of `bytes` that needs no more bytes. Once the
    // cursor report expected came, the same bytes are keys again.
    Keys decodeAll(std::string_view bytes, MoreBytes more, AlsoExpected also = {}) const;

  private:
    Result decodeKey(std::string_view bytes, MoreBytes more) const;
    Result decodeEscape(std::string_view bytes, MoreBytes more) const;
    Result decodeUtf8(std::string_view bytes, MoreBytes more) const;

    std::vector<KeySequence> sequences_;
    KeyCharset charset_;
};

}  // namespace quorvane
