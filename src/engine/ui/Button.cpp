/*
 * Invokes onClick for a left click while the button is active, enabled and interactable.
 */
#include "engine/ui/Button.h"

namespace engine::ui {

void Button::OnPointerClick(PointerEventData& data) {
    if (data.button == PointerButton::Left && isActiveAndEnabled() && IsInteractable()) {
        onClick.Invoke();
    }
}

}  // namespace engine::ui
