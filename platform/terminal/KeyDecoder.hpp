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

// Turns the bytes a terminal sends into PC keys. It is a pure function of the
// bytes already read: it never reads the terminal itself, it only says when
// the bytes so far are the start of a longer key.
class KeyDecoder {
  public:
    // `terminalKeys` (from the terminal's description) come before the common
    // variants, so a description that gives other bytes a meaning wins.
    explicit KeyDecoder(std::vector<KeySequence> terminalKeys, KeyCharset charset = {});

    struct Result {
        std::size_t length = 0;  // bytes used; 0: they begin a key that needs more
        std::optional<Key> key;  // none: bytes dropped (not a key at all)
    };

    // The first key of `bytes`. Where no more bytes follow (the wait for the
    // rest of a sequence is over), a lone Esc is the Esc key, and a sequence
    // cut short is taken as it stands.
    Result decode(std::string_view bytes, MoreBytes more) const;

    struct Keys {
        std::vector<Key> keys;
        std::size_t length = 0;  // bytes used; the rest begins a key that needs more
    };
    // Every key at the start of `bytes` that needs no more bytes.
    Keys decodeAll(std::string_view bytes, MoreBytes more) const;

  private:
    Result decodeEscape(std::string_view bytes, bool complete) const;
    Result decodeUtf8(std::string_view bytes, bool complete) const;

    std::vector<KeySequence> sequences_;
    KeyCharset charset_;
};

}  // namespace quorvane
