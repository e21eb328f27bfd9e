/*
 * Applies one key at a time to the answer line. press tries Enter, motion, deletion and Insert in
 * that order, and only what is left reaches handleCharacter, so Backspace, Esc and 127 are taken
 * before the test that ignores control codes. The cursor stays between 0 and the text's length.
 */
#include "console/LineEditor.hpp"

namespace quorvane {

LineEditor::Outcome LineEditor::press(Key key) {
    if (!key.isExtended() && key.code == keys::kEnter) return Outcome::finished;
    if (handleMotion(key) || handleDeletion(key)) return Outcome::changed;
    if (key.isExtended() && key.scan == keys::kInsert) {
        inserting_ = !inserting_;
        return Outcome::changed;
    }
    if (key.isExtended() || key.code < 32 || key.code == 127) return Outcome::ignored;
    return handleCharacter(key.code);
}

bool LineEditor::handleMotion(Key key) {
    if (!key.isExtended()) return false;
    switch (key.scan) {
        case keys::kLeft:
            if (cursor_ > 0) --cursor_;
            return true;
        case keys::kRight:
            if (cursor_ < text_.size()) ++cursor_;
            return true;
        case keys::kHome:
            cursor_ = 0;
            return true;
        case keys::kEnd:
            cursor_ = text_.size();
            return true;
        default:
            return false;
    }
}

bool LineEditor::handleDeletion(Key key) {
    if (key.isExtended() && key.scan == keys::kDelete) {
        if (cursor_ < text_.size()) text_.erase(cursor_, 1);
        return true;
    }
    if (key.isExtended()) return false;
    if (key.code == keys::kBackspace || key.code == 127) {
        // The cursor steps back before the erase: with "abc" and the cursor at 2, the b goes and
        // the cursor is left at 1.
        if (cursor_ > 0) text_.erase(--cursor_, 1);
        return true;
    }
    if (key.code == keys::kEsc) {
        text_.clear();
        cursor_ = 0;
        return true;
    }
    return false;
}

LineEditor::Outcome LineEditor::handleCharacter(std::uint8_t code) {
    const char c = static_cast<char>(code);
    // Overtyping inside the text keeps its length, so a full line of 255 still accepts it; at the
    // end a character is appended even when not inserting.
    const bool grows = inserting_ || cursor_ == text_.size();
    if (grows && text_.size() >= kMaxLength) return Outcome::refused;
    if (grows) {
        text_.insert(cursor_, 1, c);
    } else {
        text_[cursor_] = c;
    }
    ++cursor_;
    return Outcome::changed;
}

}  // namespace quorvane
