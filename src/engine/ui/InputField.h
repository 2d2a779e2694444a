#pragma once

#include <string>
#include <string_view>

#include "engine/core/Ref.h"
#include "engine/ui/EditableText.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIEvent.h"

namespace engine::ui {

// A one-line (or multi-line) text entry. Selecting it gives it the focus;
// while focused it edits its text at a blinking caret: typed (and committed
// input-method) text replaces the selection, Backspace and Delete remove it
// or the character before or after the caret, the arrows, Home and End move
// the caret (with Shift they select), Ctrl+C, Ctrl+X and Ctrl+V copy, cut
// and paste through the Clipboard, and Return ends the edit (or starts a new
// line). A tap puts the caret at the nearest character of a single-line
// label, a drag selects from the press. The content type filters characters
// (typed, pasted or set by code) and the character limit counts UTF-16 code
// units. Password and pin fields never copy or cut. onValueChanged fires
// whenever the text changes, also when code sets it; onEndEdit when the
// focus ends (Return, deselection, or the field being hidden). Pressing the
// field focuses it again when Return ended the edit but left it selected.
class InputField : public Selectable, public IBeginDragHandler, public IDragHandler {
public:
    enum class ContentType { Standard, Autocorrected, IntegerNumber, DecimalNumber, Alphanumeric, Name, EmailAddress,
                             Password, Pin };
    enum class LineType { SingleLine, MultiLineSubmit, MultiLineNewline };

    Ref<Text> textComponent;
    // Shown while the text is empty.
    Ref<Graphic> placeholder;
    int characterLimit = 0;  // 0: no limit
    ContentType contentType = ContentType::Standard;
    LineType lineType = LineType::SingleLine;
    bool readOnly = false;
    // Blinks per second; 0 keeps the caret shown.
    float caretBlinkRate = 0.85f;

    UIEvent<const std::string&> onValueChanged;
    UIEvent<const std::string&> onEndEdit;

    const std::string& text() const { return _edit.text(); }
    // Filtered like typing; the caret goes to the end.
    void SetText(std::string_view text);
    bool isFocused() const { return _focused; }

    // Byte offsets into text, at character starts; the selection runs
    // between the anchor and the caret.
    std::size_t caretPosition() const { return _edit.caret(); }
    std::size_t selectionAnchorPosition() const { return _edit.anchor(); }
    std::string_view selectedText() const { return _edit.Selected(); }
    // Whether the caret is drawn now: while focused, in the shown half of its blink.
    bool caretVisible() const;

    void ActivateInputField();
    void DeactivateInputField();

    void OnPointerDown(PointerEventData& data) override;
    void OnBeginDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnSelect(BaseEventData& data) override;
    void OnDeselect(BaseEventData& data) override;

protected:
    void Start() override;
    void OnDisable() override;
    void Update() override;

private:
    // What of text can stand between before and after under the content
    // type and the limit.
    std::string Filter(std::string_view text, std::string_view before, std::string_view after) const;
    bool Accepts(std::string_view character, std::string_view before, std::string_view after) const;
    bool Masked() const;
    // Puts text in place of the selection, as far as the filter lets it.
    void Insert(std::string_view text);
    void HandleEditingKeys();
    void HandleCaretKeys();
    void Copy() const;
    void Cut();
    void TextChanged();
    void CaretMoved();
    void RefreshLabel();
    // The caret position nearest to a screen point on the label.
    std::size_t PositionAt(glm::vec2 point) const;
    void SelectTo(const PointerEventData& data);
    // Tells the renderer when the caret or the selection looks different.
    void BumpIfLookChanged();

    EditableText _edit;
    bool _focused = false;
    float _blinkStart = 0.0f;
    // What the renderer last saw: caret, anchor, caret shown.
    std::size_t _shownCaret = 0;
    std::size_t _shownAnchor = 0;
    bool _shownVisible = false;
};

}  // namespace engine::ui
