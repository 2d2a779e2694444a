/*
 * Turns pointer events into taps or per-frame hold callbacks and paints the button to match its
 * state. A press sets a flag and a start time that Update reads while the control is interactable
 * and in press mode; release clears both. Separately, the group's name button starts a routine
 * that shows the hint picture, then restores the saved one.
 */
#include "app/laboratory/PanelControl.h"

#include "app/widgets/UINodeExtensions.h"
#include "engine/core/Time.h"
#include "engine/ui/Text.h"

namespace ktplox {

using engine::ui::PointerEventData;

void PanelControl::Start() {
    _targetImage = UINodeExtensions::FindChildComponent<engine::ui::Image>(this, "Image");
    if (!_targetImage) {
        _targetImage = node().GetComponent<engine::ui::Image>();
    }
    // SetInteractable repaints only on a change, so the starting state has to be painted here once
    // the image is known.
    RefreshImage();
    if (OperatableGroupController* group = operatableGroupController.Get()) {
        if (engine::ui::Button* button = group->nameButton.Get()) {
            // The button itself is kept so that OnDestroy unsubscribes from the one subscribed to,
            // whatever the group refers to by then.
            _subscribedNameButton = button;
            _nameButtonSubscription = button->onClick.AddListener([this] { OnGroupNameClick(); });
        }
    }
}

void PanelControl::OnDestroy() {
    if (engine::ui::Button* button = _subscribedNameButton.Get()) {
        button->onClick.RemoveListener(_nameButtonSubscription);
    }
}

void PanelControl::UpdateInteractable(const std::string& name, bool interactable, bool pressMode) {
    SetInteractable(interactable);
    // Arming drops a press in progress: a finger still down triggers no more hold callbacks until
    // it presses again.
    _isPressed = false;
    _startPressTime = 0;
    _inPressMode = pressMode;
    if (auto* label = UINodeExtensions::FindChildComponent<engine::ui::Text>(this, "Text")) {
        label->node().SetActive(!name.empty());
        label->SetText(name);
    }
}

void PanelControl::ResetControl() {
    notifyRoutine.Stop();
    _isNotifing = false;
    UpdateInteractable("", false, false);
    onClicked = nullptr;
    onPressed = nullptr;
    onAdvancePressed = nullptr;
}

void PanelControl::SetInteractable(bool interactable) {
    // Repeating the same state during a hold must not repaint, or the press picture would be lost.
    if (interactable != _isInteract) {
        _isInteract = interactable;
        RefreshImage();
    }
}

void PanelControl::RefreshImage() { ShowSprite(_isInteract ? enableImage : disableImage); }

void PanelControl::ShowSprite(const std::shared_ptr<engine::Sprite>& sprite) {
    if (engine::ui::Image* image = _targetImage.Get()) {
        image->sprite = sprite;
    }
}

void PanelControl::OnPointerDown(PointerEventData&) {
    if (!_isInteract) {
        return;
    }
    _isPressed = true;
    _startPressTime = engine::Time::time();
    ShowSprite(pressImage);
    if (OperatableGroupController* group = operatableGroupController.Get()) {
        group->UpdateState(true);
    }
    if (onStartPress) {
        onStartPress();
    }
}

void PanelControl::OnPointerUp(PointerEventData&) {
    // Runs even if the control was disabled during the press, so the halo still returns to normal.
    _isPressed = false;
    _startPressTime = 0;
    RefreshImage();
    if (OperatableGroupController* group = operatableGroupController.Get()) {
        group->UpdateState(false);
    }
}

void PanelControl::OnPointerClick(PointerEventData&) {
    if (_isInteract && !_inPressMode && onClicked) {
        onClicked();
    }
}

void PanelControl::Update() {
    if (!_isInteract || !_isPressed || !_inPressMode) {
        return;
    }
    float deltaTime = engine::Time::deltaTime();
    if (onPressed) {
        onPressed(deltaTime);
    }
    // Tested after onPressed has run, since that callback may clear this one. Pressed at 2.0 s, a
    // frame at 2.5 s passes 0.5.
    if (onAdvancePressed) {
        onAdvancePressed(engine::Time::time() - _startPressTime, deltaTime);
    }
}

void PanelControl::OnGroupNameClick() {
    // A second flash would save the hint picture as the one to restore.
    if (!notifyImage || _isNotifing) {
        return;
    }
    notifyRoutine.Stop();
    notifyRoutine = StartRoutine(Notify());
}

engine::Routine PanelControl::Notify() {
    engine::ui::Image* image = _targetImage.Get();
    _spriteBeforeNotify = image ? image->sprite : nullptr;
    _isNotifing = true;
    ShowSprite(notifyImage);
    co_await engine::Seconds(NOTIFY_SECONDS);
    EndNotify();
}

void PanelControl::EndNotify() {
    ShowSprite(_spriteBeforeNotify);
    _spriteBeforeNotify = nullptr;
    _isNotifing = false;
}

// A flash cut short by hiding the control would leave the hint picture on
// and, with the flag still set, no later tap could flash again.
void PanelControl::OnDisable() {
    if (_isNotifing) {
        EndNotify();
    }
}

}  // namespace ktplox
