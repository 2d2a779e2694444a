#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine::ui {

// A text with a caret and a selection, as a text field edits it. Positions
// are byte offsets into the UTF-8 text, always at a character's start (or
// the end): moving and deleting step over whole characters. The selection
// runs between the anchor and the caret, either way round; it is empty when
// they meet.
class EditableText {
public:
    const std::string& text() const { return _text; }
    // Replaces the text; the caret goes to its end, nothing selected.
    void Reset(std::string text);

    std::size_t caret() const { return _caret; }
    std::size_t anchor() const { return _anchor; }
    bool HasSelection() const { return _caret != _anchor; }
    std::size_t SelectionStart() const;
    std::size_t SelectionEnd() const;
    std::string_view Selected() const;
    // The text before and after the selection (around the caret without one).
    std::string_view Before() const;
    std::string_view After() const;

    // Moves the caret (clamped, and back to a character's start); extending
    // keeps the anchor where it is, otherwise the anchor follows.
    void MoveTo(std::size_t position, bool extend);
    // One character left or right. Without extend, a selection collapses to
    // its edge on that side instead.
    void MoveLeft(bool extend);
    void MoveRight(bool extend);

    // Replaces the selection (or inserts at the caret); the caret ends after it.
    void Replace(std::string_view inserted);
    // Backspace and Delete: the selection, else the character before
    // (after) the caret. False when there was nothing to remove.
    bool DeleteBackward();
    bool DeleteForward();

    // The character count (code points) up to a byte position, and back.
    std::size_t CharacterIndex(std::size_t position) const;
    std::size_t PositionOfCharacter(std::size_t index) const;

private:
    // The start of the character that holds the byte at, or the end.
    std::size_t Boundary(std::size_t at) const;
    std::size_t PreviousBoundary(std::size_t position) const;
    std::size_t NextBoundary(std::size_t position) const;

    std::string _text;
    std::size_t _caret = 0;
    std::size_t _anchor = 0;
};

}  // namespace engine::ui
