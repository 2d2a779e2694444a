#pragma once

#include <memory>

#include "engine/core/Ref.h"
#include "engine/media/Sprite.h"
#include "engine/ui/Color.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Graphic.h"

namespace engine::ui {

// The base of the controls: it can be made non-interactable (also by a
// canvas group above it), takes the selection when pressed, and shows its
// state (normal, pressed, selected, disabled) on its target graphic by
// tinting it or swapping its image's sprite.
class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
public:
    enum class Transition { None, ColorTint, SpriteSwap };
    enum class SelectionState { Normal, Pressed, Selected, Disabled };

    struct ColorBlock {
        Color normalColor = Color::White();
        Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
        Color selectedColor{0.96f, 0.96f, 0.96f, 1.0f};
        Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    };

    struct SpriteState {
        std::shared_ptr<Sprite> pressedSprite;
        std::shared_ptr<Sprite> selectedSprite;
        std::shared_ptr<Sprite> disabledSprite;
    };

    Transition transition = Transition::ColorTint;
    ColorBlock colors;
    SpriteState spriteState;
    // The graphic that shows the state; the node's own graphic when unset.
    Ref<Graphic> targetGraphic;

    bool interactable() const { return _interactable; }
    void SetInteractable(bool interactable);
    // Interactable, and every canvas group above allows interaction.
    bool IsInteractable() const;
    bool IsPressed() const { return _pressed; }
    SelectionState currentSelectionState() const;

    // Makes this the event system's selection.
    void Select();

    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;
    void OnSelect(BaseEventData& data) override;
    void OnDeselect(BaseEventData& data) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // Shows the current state on the target graphic.
    void RefreshState();

private:
    bool _interactable = true;
    bool _pressed = false;
    bool _selected = false;
};

}  // namespace engine::ui
