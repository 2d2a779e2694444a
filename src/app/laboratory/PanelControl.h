#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/laboratory/OperatableGroupController.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/media/Sprite.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Image.h"
#include "engine/ui/UIEvent.h"

namespace ktplox {

// A control button of the microscope's panel. The panel arms it with a
// label, tap or hold mode and callbacks: a tap calls onClicked, a hold calls
// onPressed and onAdvancePressed every frame with the frame time (and the
// time held since the press). A tap on its group's name button flashes its
// hint picture for a second.
class PanelControl : public engine::Component,
                     public engine::ui::IPointerDownHandler,
                     public engine::ui::IPointerUpHandler,
                     public engine::ui::IPointerClickHandler {
public:
    static constexpr float NOTIFY_SECONDS = 1.0f;

    std::function<void()> onClicked;
    std::function<void()> onStartPress;
    std::function<void(float deltaTime)> onPressed;
    std::function<void(float heldTime, float deltaTime)> onAdvancePressed;

    std::shared_ptr<engine::Sprite> enableImage;
    std::shared_ptr<engine::Sprite> pressImage;
    std::shared_ptr<engine::Sprite> disableImage;
    std::shared_ptr<engine::Sprite> notifyImage;
    // Set in the scene.
    engine::Ref<OperatableGroupController> operatableGroupController;

    // Arms the control; the label (child "Text") shows only a non-empty name.
    void UpdateInteractable(const std::string& name, bool interactable, bool pressMode);
    void UpdateInteractable(bool interactable, bool pressMode) { UpdateInteractable("", interactable, pressMode); }
    // Disarms it: no label, not interactable, tap mode, no callbacks.
    void ResetControl();

    bool Interactable() const { return _isInteract; }
    void SetInteractable(bool interactable);

    void OnPointerDown(engine::ui::PointerEventData& data) override;
    void OnPointerUp(engine::ui::PointerEventData& data) override;
    void OnPointerClick(engine::ui::PointerEventData& data) override;

protected:
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void RefreshImage();
    void ShowSprite(const std::shared_ptr<engine::Sprite>& sprite);
    void OnGroupNameClick();
    engine::Routine Notify();
    void EndNotify();

    engine::Ref<engine::ui::Image> _targetImage;
    engine::RoutineHandle notifyRoutine;
    bool _isNotifing = false;
    // What the image showed when the flash began.
    std::shared_ptr<engine::Sprite> _spriteBeforeNotify;
    bool _inPressMode = false;
    float _startPressTime = 0;
    bool _isInteract = true;
    bool _isPressed = false;
    engine::Ref<engine::ui::Button> _subscribedNameButton;
    engine::ui::UIEvent<>::Subscription _nameButtonSubscription = 0;
};

}  // namespace ktplox
