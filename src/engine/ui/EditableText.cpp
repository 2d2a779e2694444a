/*
 * Edits UTF-8 text through two byte offsets, the caret and the anchor. Moves pass through MoveTo,
 * which snaps to a character's start, and deletions first make a selection and then let Replace
 * remove it. Replace and Reset leave both offsets together, so no stale selection outlives an
 * edit.
 */
#include "engine/ui/EditableText.h"

#include <algorithm>
#include <utility>

#include "engine/core/Text.h"

namespace engine::ui {

void EditableText::Reset(std::string text) {
    _text = std::move(text);
    _caret = _anchor = _text.size();
}

std::size_t EditableText::SelectionStart() const { return std::min(_caret, _anchor); }
std::size_t EditableText::SelectionEnd() const { return std::max(_caret, _anchor); }

std::string_view EditableText::Selected() const {
    return std::string_view(_text).substr(SelectionStart(), SelectionEnd() - SelectionStart());
}

std::string_view EditableText::Before() const { return std::string_view(_text).substr(0, SelectionStart()); }
std::string_view EditableText::After() const { return std::string_view(_text).substr(SelectionEnd()); }

// Scans from the start of the text, since characters differ in length. In "aéb" the é fills bytes
// 1 and 2, so both 1 and 2 give 1, while 4 gives the end.
std::size_t EditableText::Boundary(std::size_t at) const {
    std::size_t start = 0;
    while (start < _text.size()) {
        std::size_t next = start + CharacterAt(_text, start).size();
        if (next > at) {
            return start;
        }
        start = next;
    }
    return _text.size();
}

std::size_t EditableText::PreviousBoundary(std::size_t position) const {
    // The byte just before a boundary belongs to the previous character: in "aéb", 3 asks for byte
    // 2 and gets 1.
    return position == 0 ? 0 : Boundary(position - 1);
}

std::size_t EditableText::NextBoundary(std::size_t position) const {
    return position >= _text.size() ? _text.size() : position + CharacterAt(_text, position).size();
}

void EditableText::MoveTo(std::size_t position, bool extend) {
    _caret = Boundary(std::min(position, _text.size()));
    if (!extend) {
        _anchor = _caret;
    }
}

void EditableText::MoveLeft(bool extend) {
    if (HasSelection() && !extend) {
        MoveTo(SelectionStart(), false);
        return;
    }
    MoveTo(PreviousBoundary(_caret), extend);
}

void EditableText::MoveRight(bool extend) {
    if (HasSelection() && !extend) {
        MoveTo(SelectionEnd(), false);
        return;
    }
    MoveTo(NextBoundary(_caret), extend);
}

void EditableText::Replace(std::string_view inserted) {
    std::size_t start = SelectionStart();
    _text.replace(start, SelectionEnd() - start, inserted);
    _caret = _anchor = start + inserted.size();
}

bool EditableText::DeleteBackward() {
    if (!HasSelection()) {
        if (_caret == 0) {
            return false;
        }
        // Moving the anchor selects the one character to delete, and Replace then treats it like
        // any other selection.
        _anchor = PreviousBoundary(_caret);
    }
    Replace("");
    return true;
}

bool EditableText::DeleteForward() {
    if (!HasSelection()) {
        if (_caret >= _text.size()) {
            return false;
        }
        _anchor = NextBoundary(_caret);
    }
    Replace("");
    return true;
}

// A position inside a character counts that character too: in "aéb", both 2 and 3 give 2.
std::size_t EditableText::CharacterIndex(std::size_t position) const {
    std::size_t count = 0;
    for (std::size_t at = 0; at < position && at < _text.size(); at += CharacterAt(_text, at).size()) {
        ++count;
    }
    return count;
}

// An index past the last character stops at the end of the text.
std::size_t EditableText::PositionOfCharacter(std::size_t index) const {
    std::size_t at = 0;
    for (std::size_t count = 0; count < index && at < _text.size(); ++count) {
        at += CharacterAt(_text, at).size();
    }
    return at;
}

}  // namespace engine::ui
