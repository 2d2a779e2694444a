/*
 * Turns typed text, keys and pointer events into edits of _edit and shows the result on the label
 * and placeholder. New text passes through Filter, whether it comes from SetText or Insert, and
 * every change of the text ends in TextChanged, which refreshes the label, restarts the blink and
 * then tells the listeners. Keys count only while _focused is set, by ActivateInputField, and
 * until DeactivateInputField clears it and fires onEndEdit. Update runs the keyboard part in a
 * fixed order and finishes by reporting a changed caret or selection to the renderer.
 */
#include "engine/ui/InputField.h"

#include <cmath>
#include <limits>
#include <utility>

#include "engine/core/ChangeCounter.h"
#include "engine/core/Clipboard.h"
#include "engine/core/Input.h"
#include "engine/core/Text.h"
#include "engine/core/Time.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {
namespace {

// Calls visit with each character's bytes; a broken sequence is visited a
// byte at a time, so it never swallows the characters after it.
template <typename Visit>
void ForEachCodePoint(std::string_view text, Visit visit) {
    // The loop ends because CharacterAt gives at least one byte while at is inside the text.
    for (std::size_t at = 0; at < text.size();) {
        std::string_view character = CharacterAt(text, at);
        visit(character);
        at += character.size();
    }
}

bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool EitherHeld(KeyCode left, KeyCode right) { return Input::GetKey(left) || Input::GetKey(right); }

// Where a line of the given alignment starts across its box: 0 left, 1 right.
float HorizontalPlacement(TextAnchor alignment) {
    switch (alignment) {
        case TextAnchor::UpperCenter:
        case TextAnchor::MiddleCenter:
        case TextAnchor::LowerCenter:
            return 0.5f;
        case TextAnchor::UpperRight:
        case TextAnchor::MiddleRight:
        case TextAnchor::LowerRight:
            return 1.0f;
        default:
            return 0.0f;
    }
}

}  // namespace

void InputField::Start() { RefreshLabel(); }

// A hidden field hears no deselect; left focused, it would take typing meant for another field once shown again.
void InputField::OnDisable() {
    DeactivateInputField();
    Selectable::OnDisable();
}

// Decides both what is drawn (asterisks) and whether Copy and Cut work, so the two cannot
// disagree.
bool InputField::Masked() const { return contentType == ContentType::Password || contentType == ContentType::Pin; }

bool InputField::Accepts(std::string_view character, std::string_view before, std::string_view after) const {
    // Needs a non-empty character, as front() reads its first byte.
    char c = character.front();
    bool single = character.size() == 1;
    // Tested before the control characters and the content type, so a multi-line field takes a
    // newline whatever its content type.
    if (single && c == '\n') {
        return lineType != LineType::SingleLine;
    }
    // A lone byte of a broken sequence is 0x80 or more; where char is signed, it would be negative
    // without the cast and be refused here as a control character.
    if (single && static_cast<unsigned char>(c) < 0x20) {
        return false;
    }
    // A sign only leads the number, and a number has one decimal point.
    bool signFits = c == '-' && before.empty() && !after.starts_with('-');
    bool pointFits = c == '.' && before.find('.') == std::string_view::npos && after.find('.') == std::string_view::npos;
    switch (contentType) {
        case ContentType::IntegerNumber:
        case ContentType::Pin:
            return single && (IsAsciiDigit(c) || signFits);
        case ContentType::DecimalNumber:
            return single && (IsAsciiDigit(c) || signFits || pointFits);
        case ContentType::Alphanumeric:
            return single && (IsAsciiDigit(c) || IsAsciiLetter(c));
        case ContentType::EmailAddress:
            return single && (IsAsciiDigit(c) || IsAsciiLetter(c) ||
                              std::string_view("!#$%&'*+-/=?^_`{|}~.@").find(c) != std::string_view::npos);
        // Characters of several bytes pass whole, so accented and non-Latin names work; among
        // single bytes only letters, space and apostrophe do.
        case ContentType::Name:
            return !single || IsAsciiLetter(c) || c == ' ' || c == '\'';
        default:
            return true;
    }
}

// Judges the characters one by one, each against what was accepted before it: "1.2.3" put into an
// empty decimal field gives "1.23", as the second point finds the first in "1.2".
std::string InputField::Filter(std::string_view text, std::string_view before, std::string_view after) const {
    std::string accepted;
    // The text that stays counts towards the limit. With a limit of 5, "ab" before and "c" after,
    // inserting "xyz" starts at 3 and gives "xy". A character that does not fit is skipped whole,
    // and a shorter one after it may still fit.
    std::size_t units = Utf16Length(before) + Utf16Length(after);
    ForEachCodePoint(text, [&](std::string_view character) {
        std::size_t grown = units + Utf16Length(character);
        bool fits = characterLimit <= 0 || grown <= static_cast<std::size_t>(characterLimit);
        if (fits && Accepts(character, std::string(before) + accepted, after)) {
            accepted += character;
            units = grown;
        }
    });
    return accepted;
}

void InputField::SetText(std::string_view text) {
    std::string filtered = Filter(text, "", "");
    // Compared after filtering, so setting "1a2" on an integer field that holds "12" leaves the
    // caret alone and fires nothing.
    if (filtered == _edit.text()) {
        return;
    }
    _edit.Reset(std::move(filtered));
    TextChanged();
}

void InputField::Insert(std::string_view text) {
    std::string accepted = Filter(text, _edit.Before(), _edit.After());
    // Update calls this each focused frame, mostly with nothing typed; without this return
    // onValueChanged would fire every frame. Text that is refused entirely leaves the selection as
    // it is.
    if (accepted.empty()) {
        return;
    }
    _edit.Replace(accepted);
    TextChanged();
}

// The listeners come last, so they find the label up to date. One that calls SetText comes back
// through here, and that ends once the filtered text equals the current one.
void InputField::TextChanged() {
    RefreshLabel();
    CaretMoved();
    onValueChanged.Invoke(_edit.text());
}

// caretVisible counts from this moment, so the caret shows at once after a move or an edit instead
// of vanishing in mid-blink.
void InputField::CaretMoved() { _blinkStart = Time::unscaledTime(); }

void InputField::RefreshLabel() {
    if (Text* label = textComponent.Get()) {
        if (Masked()) {
            std::string masked;
            // One asterisk per character, not per byte: PositionAt relies on the label and the
            // text having equally many characters.
            ForEachCodePoint(_edit.text(), [&](std::string_view) { masked += '*'; });
            label->SetText(masked);
        } else {
            label->SetText(_edit.text());
        }
    }
    if (Graphic* shown = placeholder.Get()) {
        shown->node().SetActive(_edit.text().empty());
    }
}

bool InputField::caretVisible() const {
    if (!_focused) {
        return false;
    }
    // Also keeps the division below from a zero rate.
    if (caretBlinkRate <= 0.0f) {
        return true;
    }
    // At 0.85 blinks a second the period is about 1.18 s, and the caret shows for the first 0.59 s
    // of it.
    float period = 1.0f / caretBlinkRate;
    return std::fmod(Time::unscaledTime() - _blinkStart, period) < period / 2.0f;
}

void InputField::ActivateInputField() {
    // A call while already focused changes nothing, so the blink is not restarted.
    if (!readOnly && IsInteractable() && !_focused) {
        _focused = true;
        CaretMoved();
    }
}

void InputField::DeactivateInputField() {
    if (!_focused) {
        return;
    }
    // Cleared before the event, so a listener sees the field unfocused, and a call from inside it,
    // or the deselection after Return, does not fire onEndEdit again.
    _focused = false;
    onEndEdit.Invoke(_edit.text());
}

// Compares the point's x with the x of each character boundary on the drawn label; y plays no
// part. Without a label the answer is the end of the text.
std::size_t InputField::PositionAt(glm::vec2 point) const {
    const Text* label = textComponent.Get();
    if (!label) {
        return _edit.text().size();
    }
    const RectTransform& area = RectTransform::Of(label->node());
    Rect box = area.ScreenRect();
    float unitsWide = area.size().x;
    // Text is measured in the rect's own units but the point is in screen pixels: a rect 200 units
    // wide drawn 400 pixels wide gives 2. A rect without width uses 1 rather than dividing by
    // zero.
    float pixelsPerUnit = unitsWide > 0.0f ? box.width / unitsWide : 1.0f;
    const std::string& drawn = label->text();
    auto widthOf = [&](std::size_t bytes) {
        return label->Measure(std::string_view(drawn).substr(0, bytes), {0.0f, 0.0f}).width * pixelsPerUnit;
    };
    // With a box at 100, 200 wide, and text 60 wide, the text starts at 100 when left-aligned, 170
    // when centred and 240 when right-aligned.
    float left = box.x + (box.width - widthOf(drawn.size())) * HorizontalPlacement(label->alignment);
    // The drawn label has one character per character of the text (a mask
    // too), so the nearest boundary's index carries over.
    std::size_t nearest = 0;
    float nearestDistance = std::numeric_limits<float>::max();
    std::size_t index = 0;
    // Visits the boundary before each character and the one after the last, and leaves before
    // CharacterAt could be called at the end. An empty label gets one pass and index 0; on a tie
    // the earlier boundary wins.
    for (std::size_t at = 0;; at += CharacterAt(drawn, at).size(), ++index) {
        float distance = std::abs(left + widthOf(at) - point.x);
        if (distance < nearestDistance) {
            nearest = index;
            nearestDistance = distance;
        }
        if (at >= drawn.size()) {
            break;
        }
    }
    // Goes by character, not byte: a two-byte letter is a single asterisk in a masked label, so
    // byte offsets would not match.
    return _edit.PositionOfCharacter(nearest);
}

void InputField::OnPointerDown(PointerEventData& data) {
    Selectable::OnPointerDown(data);
    // Return ends the edit but keeps the selection, so selecting again
    // would not bring the focus back.
    if (data.button != PointerButton::Left) {
        return;
    }
    ActivateInputField();
    // Activation is refused for a read-only or non-interactable field, and then the caret stays
    // put.
    if (_focused) {
        _edit.MoveTo(PositionAt(data.position), EitherHeld(KeyCode::LeftShift, KeyCode::RightShift));
        CaretMoved();
    }
}

void InputField::SelectTo(const PointerEventData& data) {
    if (_focused && data.button == PointerButton::Left) {
        // Extends from the anchor that the press set, so the selection follows the drag both ways.
        _edit.MoveTo(PositionAt(data.position), true);
        CaretMoved();
    }
}

void InputField::OnBeginDrag(PointerEventData& data) { SelectTo(data); }

void InputField::OnDrag(PointerEventData& data) { SelectTo(data); }

void InputField::OnSelect(BaseEventData& data) {
    Selectable::OnSelect(data);
    ActivateInputField();
}

void InputField::OnDeselect(BaseEventData& data) {
    DeactivateInputField();
    Selectable::OnDeselect(data);
}

void InputField::Copy() const {
    if (!Masked() && _edit.HasSelection()) {
        Clipboard::SetText(std::string(_edit.Selected()));
    }
}

void InputField::Cut() {
    // Tested here as well as in Copy: otherwise a masked field would lose its selection without
    // anything reaching the clipboard.
    if (Masked() || !_edit.HasSelection()) {
        return;
    }
    Copy();
    _edit.DeleteBackward();
    TextChanged();
}

void InputField::HandleEditingKeys() {
    if (EitherHeld(KeyCode::LeftControl, KeyCode::RightControl)) {
        if (Input::GetKeyDown(KeyCode::C)) {
            Copy();
        }
        if (Input::GetKeyDown(KeyCode::X)) {
            Cut();
        }
        if (Input::GetKeyDown(KeyCode::V)) {
            Insert(Clipboard::GetText());
        }
    }
    // The delete calls report whether anything was removed, so Backspace at the start of the text
    // fires no event.
    if (Input::GetKeyDown(KeyCode::Backspace) && _edit.DeleteBackward()) {
        TextChanged();
    }
    if (Input::GetKeyDown(KeyCode::Delete) && _edit.DeleteForward()) {
        TextChanged();
    }
}

void InputField::HandleCaretKeys() {
    bool extend = EitherHeld(KeyCode::LeftShift, KeyCode::RightShift);
    std::size_t caret = _edit.caret();
    std::size_t anchor = _edit.anchor();
    if (Input::GetKeyDown(KeyCode::LeftArrow)) {
        _edit.MoveLeft(extend);
    }
    if (Input::GetKeyDown(KeyCode::RightArrow)) {
        _edit.MoveRight(extend);
    }
    if (Input::GetKeyDown(KeyCode::Home)) {
        _edit.MoveTo(0, extend);
    }
    if (Input::GetKeyDown(KeyCode::End)) {
        _edit.MoveTo(_edit.text().size(), extend);
    }
    // Compares positions rather than keys, so Left at the start of the text does not restart the
    // blink.
    if (_edit.caret() != caret || _edit.anchor() != anchor) {
        CaretMoved();
    }
}

// Reports only differences from what was last shown, so a resting caret costs two bumps per blink,
// not one per frame.
void InputField::BumpIfLookChanged() {
    bool visible = caretVisible();
    if (_edit.caret() != _shownCaret || _edit.anchor() != _shownAnchor || visible != _shownVisible) {
        _shownCaret = _edit.caret();
        _shownAnchor = _edit.anchor();
        _shownVisible = visible;
        ChangeCounter::Bump();
    }
}

void InputField::Update() {
    if (_focused) {
        // Typed text goes in before the keys are handled, so a Backspace in the same frame acts on
        // it, and Return, handled last, ends the edit with it included.
        Insert(Input::TextInput());
        HandleEditingKeys();
        HandleCaretKeys();
        if (Input::GetKeyDown(KeyCode::Return)) {
            if (lineType == LineType::MultiLineNewline) {
                Insert("\n");
            } else {
                DeactivateInputField();
            }
        }
    }
    // Runs without the focus too, so that a caret is cleared from the screen after the focus is
    // lost.
    BumpIfLookChanged();
}

}  // namespace engine::ui
