#include "engine/ui/InputField.h"

#include <utility>

#include "engine/core/Input.h"
#include "engine/core/Text.h"

namespace engine::ui {
namespace {

// Calls visit with each character's bytes; a broken sequence is visited a
// byte at a time, so it never swallows the characters after it.
template <typename Visit>
void ForEachCodePoint(std::string_view text, Visit visit) {
    for (std::size_t at = 0; at < text.size();) {
        std::string_view character = CharacterAt(text, at);
        visit(character);
        at += character.size();
    }
}

bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

void RemoveLastCodePoint(std::string& text) {
    std::size_t last = 0;
    ForEachCodePoint(text, [&](std::string_view character) { last = static_cast<std::size_t>(character.data() - text.data()); });
    text.erase(last);
}

}  // namespace

void InputField::Start() { RefreshLabel(); }

// A hidden field hears no deselect; left focused, it would take typing meant for another field once shown again.
void InputField::OnDisable() {
    DeactivateInputField();
    Selectable::OnDisable();
}

bool InputField::Accepts(std::string_view character, const std::string& current) const {
    char c = character.front();
    bool single = character.size() == 1;
    if (single && c == '\n') {
        return lineType != LineType::SingleLine;
    }
    if (single && static_cast<unsigned char>(c) < 0x20) {
        return false;
    }
    switch (contentType) {
        case ContentType::IntegerNumber:
        case ContentType::Pin:
            return single && (IsAsciiDigit(c) || (c == '-' && current.empty()));
        case ContentType::DecimalNumber:
            return single && (IsAsciiDigit(c) || (c == '-' && current.empty()) ||
                              (c == '.' && current.find('.') == std::string::npos));
        case ContentType::Alphanumeric:
            return single && (IsAsciiDigit(c) || IsAsciiLetter(c));
        case ContentType::EmailAddress:
            return single && (IsAsciiDigit(c) || IsAsciiLetter(c) ||
                              std::string_view("!#$%&'*+-/=?^_`{|}~.@").find(c) != std::string_view::npos);
        case ContentType::Name:
            return !single || IsAsciiLetter(c) || c == ' ' || c == '\'';
        default:
            return true;
    }
}

std::string InputField::Filter(std::string_view text, std::string current) const {
    ForEachCodePoint(text, [&](std::string_view character) {
        bool fits = characterLimit <= 0 ||
                    Utf16Length(current) + Utf16Length(character) <= static_cast<std::size_t>(characterLimit);
        if (fits && Accepts(character, current)) {
            current += character;
        }
    });
    return current;
}

void InputField::SetText(std::string_view text) { ChangeText(Filter(text, "")); }

void InputField::ChangeText(std::string text) {
    if (text == _text) {
        return;
    }
    _text = std::move(text);
    RefreshLabel();
    onValueChanged.Invoke(_text);
}

void InputField::RefreshLabel() {
    if (Text* label = textComponent.Get()) {
        if (contentType == ContentType::Password || contentType == ContentType::Pin) {
            std::string masked;
            ForEachCodePoint(_text, [&](std::string_view) { masked += '*'; });
            label->SetText(masked);
        } else {
            label->SetText(_text);
        }
    }
    if (Graphic* shown = placeholder.Get()) {
        shown->node().SetActive(_text.empty());
    }
}

void InputField::ActivateInputField() {
    if (!readOnly && IsInteractable()) {
        _focused = true;
    }
}

void InputField::DeactivateInputField() {
    if (!_focused) {
        return;
    }
    _focused = false;
    onEndEdit.Invoke(_text);
}

void InputField::OnPointerDown(PointerEventData& data) {
    Selectable::OnPointerDown(data);
    // Return ends the edit but keeps the selection, so selecting again
    // would not bring the focus back.
    if (data.button == PointerButton::Left) {
        ActivateInputField();
    }
}

void InputField::OnSelect(BaseEventData& data) {
    Selectable::OnSelect(data);
    ActivateInputField();
}

void InputField::OnDeselect(BaseEventData& data) {
    DeactivateInputField();
    Selectable::OnDeselect(data);
}

void InputField::Update() {
    if (!_focused) {
        return;
    }
    std::string edited = Filter(Input::TextInput(), _text);
    if (Input::GetKeyDown(KeyCode::Backspace)) {
        RemoveLastCodePoint(edited);
    }
    ChangeText(std::move(edited));
    if (Input::GetKeyDown(KeyCode::Return)) {
        if (lineType == LineType::MultiLineNewline) {
            ChangeText(Filter("\n", _text));
        } else {
            DeactivateInputField();
        }
    }
}

}  // namespace engine::ui
