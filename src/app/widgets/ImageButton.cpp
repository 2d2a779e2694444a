/*
 * Swaps the sprite of one image to follow presses, releases and the interactable flag. Start
 * settles the target image and draws the resting picture; after that every change of look goes
 * through UpdateTargetGraphic, and a click reaches onClick only while the flag is set.
 */
#include "app/widgets/ImageButton.h"

namespace ktplox {

using engine::ui::PointerEventData;

void ImageButton::Start() {
    if (!targetGraphic) {
        targetGraphic = node().GetComponent<engine::ui::Image>();
    }
    UpdateTargetGraphic(RestingImage());
}

const std::shared_ptr<engine::Sprite>& ImageButton::RestingImage() const {
    return _interactable ? normalStateImage : disabledStateImage;
}

void ImageButton::SetInteractable(bool interactable) {
    _interactable = interactable;
    UpdateTargetGraphic(RestingImage());
}

void ImageButton::UpdateTargetGraphic(const std::shared_ptr<engine::Sprite>& picture) {
    engine::ui::Image* image = targetGraphic.Get();
    if (image && picture) {
        image->sprite = picture;
    }
}

void ImageButton::OnPointerClick(PointerEventData&) {
    if (_interactable) {
        onClick.Invoke();
    }
}

void ImageButton::OnPointerDown(PointerEventData&) {
    if (_interactable) {
        UpdateTargetGraphic(pressedStateImage);
    }
}

// A release that follows SetInteractable(false) in mid-press is ignored, so the disabled picture
// stays.
void ImageButton::OnPointerUp(PointerEventData&) {
    if (_interactable) {
        UpdateTargetGraphic(normalStateImage);
    }
}

}  // namespace ktplox
