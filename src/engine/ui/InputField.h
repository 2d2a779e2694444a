#pragma once

#include <string>
#include <string_view>

#include "engine/core/Ref.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIEvent.h"

namespace engine::ui {

// A one-line (or multi-line) text entry. Selecting it gives it the focus;
// while focused it takes typed text, Backspace and Return from Input. The
// content type filters characters (typed or set by code) and the character
// limit counts UTF-16 code units. onValueChanged fires whenever the text
// changes, also when code sets it; onEndEdit when the focus ends (Return,
// deselection, or the field being hidden). Pressing the field focuses it
// again when Return ended the edit but left it selected.
class InputField : public Selectable {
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

    UIEvent<const std::string&> onValueChanged;
    UIEvent<const std::string&> onEndEdit;

    const std::string& text() const { return _text; }
    void SetText(std::string_view text);
    bool isFocused() const { return _focused; }

    void ActivateInputField();
    void DeactivateInputField();

    void OnPointerDown(PointerEventData& data) override;
    void OnSelect(BaseEventData& data) override;
    void OnDeselect(BaseEventData& data) override;

protected:
    void Start() override;
    void OnDisable() override;
    void Update() override;

private:
    // What of text can stand after current under the content type and the limit.
    std::string Filter(std::string_view text, std::string current) const;
    bool Accepts(std::string_view character, const std::string& current) const;
    void ChangeText(std::string text);
    void RefreshLabel();

    std::string _text;
    bool _focused = false;
};

}  // namespace engine::ui
