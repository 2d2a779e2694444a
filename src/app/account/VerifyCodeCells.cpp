/*
 * Spreads the text of one input field over a row of cell nodes. Collect finds the cells once and
 * hooks up their taps; Redraw then writes one character into each and moves the cursor mark. Until
 * Collect has found cells, Redraw does nothing.
 */
#include "app/account/VerifyCodeCells.h"

#include <string>

#include "app/widgets/UINodeExtensions.h"
#include "app/widgets/UINodeUtils.h"
#include "engine/core/Text.h"
#include "engine/ui/Button.h"

namespace ktplox {
namespace {

std::vector<std::string> Characters(std::string_view text) {
    std::vector<std::string> characters;
    for (std::size_t at = 0; at < text.size();) {
        // Steps by whole characters, so one of several bytes fills a single cell.
        const std::string_view character = engine::CharacterAt(text, at);
        characters.emplace_back(character);
        at += character.size();
    }
    return characters;
}

}  // namespace

void VerifyCodeCells::Collect(engine::ui::InputField& field) {
    if (!_cells.empty()) {
        return;
    }
    const engine::Node* group = UINodeExtensions::FindChildNode(&field.node(), GROUP_NODE);
    if (!group) {
        return;
    }
    // The listeners run after this call has returned, so they capture a Ref and test it before
    // use.
    const engine::Ref<engine::ui::InputField> input(&field);
    for (std::size_t i = 0; i < group->childCount(); ++i) {
        engine::Node* cell = group->GetChild(i);
        _cells.emplace_back(cell);
        UINodeUtils::UpdateChildText(cell, "Text", "");
        if (auto* button = cell->GetComponent<engine::ui::Button>()) {
            button->onClick.AddListener([input] {
                if (input && !input->isFocused()) {
                    input->ActivateInputField();
                }
            });
        }
    }
}

void VerifyCodeCells::Redraw(std::string_view code) const {
    const std::vector<std::string> digits = Characters(code);
    for (std::size_t i = 0; i < _cells.size(); ++i) {
        engine::Node* cell = _cells[i].Get();
        if (!cell) {
            continue;
        }
        UINodeUtils::UpdateChildText(cell, "Text", i < digits.size() ? digits[i] : "");
        // With code "123" and six cells, cells 0 to 2 get text and cell 3 blinks; a full code
        // leaves none blinking.
        UINodeUtils::UpdateChildNodeActive(cell, "Blink", i == digits.size());
    }
}

}  // namespace ktplox
