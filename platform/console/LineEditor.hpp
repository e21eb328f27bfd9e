#pragma once

#include <cstddef>
#include <string>

#include "console/Key.hpp"

namespace quorvane {

// The answer line being typed: its text, the cursor within it and the insert
// flag. Drawing is the Console's; this only applies keys.
class LineEditor {
  public:
    static constexpr std::size_t kMaxLength = 255;

    enum class Outcome {
        changed,   // the text or the cursor moved
        refused,   // the key would overflow the line: beep
        finished,  // Enter
        ignored,   // not an editing key
    };

    Outcome press(Key key);

    const std::string& text() const { return text_; }
    std::size_t cursor() const { return cursor_; }

  private:
    bool handleMotion(Key key);
    bool handleDeletion(Key key);
    Outcome handleCharacter(std::uint8_t code);

    std::string text_;
    std::size_t cursor_ = 0;
    bool inserting_ = false;
};

}  // namespace quorvane
