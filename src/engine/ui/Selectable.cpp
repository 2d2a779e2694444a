/*
 * Pointer and selection events set the pressed and selected flags, and RefreshState then derives
 * one state from them and paints it on the target graphic. Selection takes a round trip: Select
 * asks the event system to select this node, and the selected flag changes only when OnSelect or
 * OnDeselect arrives. The state is worked out on demand, so a change in a canvas group above shows
 * at the next refresh.
 */
#include "engine/ui/Selectable.h"

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

void Selectable::Awake() {
    RectTransform::Of(node());
    // A graphic assigned before Awake is kept. With neither that nor one on the node, RefreshState
    // does nothing.
    if (!targetGraphic) {
        targetGraphic = node().GetComponent<Graphic>();
    }
}

void Selectable::OnEnable() { RefreshState(); }

void Selectable::OnDisable() {
    // A hidden control hears no deselect, so it must not look selected when shown again.
    _pressed = false;
    _selected = false;
    RefreshState();
}

void Selectable::SetInteractable(bool interactable) {
    _interactable = interactable;
    if (!interactable) {
        auto* events = EventSystem::Current();
        // Gives up the selection only if this node holds it, and not while the event system
        // reports a selection change already under way.
        if (events && events->currentSelectedGameObject() == &node() && !events->alreadySelecting()) {
            events->SetSelectedGameObject(nullptr);
        }
    }
    RefreshState();
}

bool Selectable::IsInteractable() const { return _interactable && CanvasGroup::AllowsInteraction(node()); }

// The order of the tests is the precedence: a control both pressed and selected shows Pressed, and
// falls back to Selected on release.
Selectable::SelectionState Selectable::currentSelectionState() const {
    if (!IsInteractable()) {
        return SelectionState::Disabled;
    }
    if (_pressed) {
        return SelectionState::Pressed;
    }
    return _selected ? SelectionState::Selected : SelectionState::Normal;
}

void Selectable::Select() {
    auto* events = EventSystem::Current();
    if (events && !events->alreadySelecting()) {
        events->SetSelectedGameObject(&node());
    }
}

void Selectable::OnPointerDown(PointerEventData& data) {
    if (data.button != PointerButton::Left || !IsInteractable()) {
        return;
    }
    Select();
    _pressed = true;
    RefreshState();
}

// Interactability is not checked here, so a control disabled while held still drops its pressed
// flag.
void Selectable::OnPointerUp(PointerEventData& data) {
    if (data.button != PointerButton::Left) {
        return;
    }
    _pressed = false;
    RefreshState();
}

void Selectable::OnSelect(BaseEventData&) {
    _selected = true;
    RefreshState();
}

void Selectable::OnDeselect(BaseEventData&) {
    _selected = false;
    RefreshState();
}

void Selectable::RefreshState() {
    Graphic* graphic = targetGraphic.Get();
    if (!graphic) {
        return;
    }
    // An inactive control shows Normal even when it is not interactable.
    SelectionState state = isActiveAndEnabled() ? currentSelectionState() : SelectionState::Normal;
    if (transition == Transition::ColorTint) {
        switch (state) {
            case SelectionState::Normal: graphic->SetTint(colors.normalColor); break;
            case SelectionState::Pressed: graphic->SetTint(colors.pressedColor); break;
            case SelectionState::Selected: graphic->SetTint(colors.selectedColor); break;
            case SelectionState::Disabled: graphic->SetTint(colors.disabledColor); break;
        }
    } else if (transition == Transition::SpriteSwap) {
        if (auto* image = dynamic_cast<Image*>(graphic)) {
            switch (state) {
                case SelectionState::Normal: image->overrideSprite = nullptr; break;
                case SelectionState::Pressed: image->overrideSprite = spriteState.pressedSprite; break;
                case SelectionState::Selected: image->overrideSprite = spriteState.selectedSprite; break;
                case SelectionState::Disabled: image->overrideSprite = spriteState.disabledSprite; break;
            }
        }
    }
}

}  // namespace engine::ui
