/*
 * Swaps an image's sprite for a while after a tap and then puts the first one back. Start stores
 * the normal sprite and subscribes to the group's name button; the tap starts a routine that shows
 * the hint, waits and restores.
 */
#include "app/laboratory/NotifiableController.h"

namespace ktplox {

void NotifiableController::Start() {
    _targetImage = node().GetComponent<engine::ui::Image>();
    if (engine::ui::Image* image = _targetImage.Get()) {
        _normalImage = image->sprite;
    }
    if (OperatableGroupController* group = operatableGroupController.Get()) {
        if (engine::ui::Button* button = group->nameButton.Get()) {
            // The button itself is remembered so that OnDestroy unsubscribes from the same one,
            // whatever the group refers to by then.
            _subscribedNameButton = button;
            _nameButtonSubscription = button->onClick.AddListener([this] { OnGroupNameClick(); });
        }
    }
}

void NotifiableController::OnDestroy() {
    if (engine::ui::Button* button = _subscribedNameButton.Get()) {
        button->onClick.RemoveListener(_nameButtonSubscription);
    }
}

void NotifiableController::OnGroupNameClick() {
    if (!notifyImage) {
        return;
    }
    // The older routine must go first, or its restore would cut the new flash short: with taps at
    // 0 and 0.6 seconds the picture returns at 1.6, not at 1.0.
    notifyRoutine.Stop();
    notifyRoutine = StartRoutine(Notify());
}

engine::Routine NotifiableController::Notify() {
    ShowSprite(notifyImage);
    co_await engine::Seconds(NOTIFY_SECONDS);
    ShowSprite(_normalImage);
}

void NotifiableController::ShowSprite(const std::shared_ptr<engine::Sprite>& sprite) {
    if (engine::ui::Image* image = _targetImage.Get()) {
        image->sprite = sprite;
    }
}

// A flash cut short by hiding the image would leave the hint picture on.
void NotifiableController::OnDisable() {
    engine::ui::Image* image = _targetImage.Get();
    if (image && notifyImage && image->sprite == notifyImage) {
        ShowSprite(_normalImage);
    }
}

}  // namespace ktplox
