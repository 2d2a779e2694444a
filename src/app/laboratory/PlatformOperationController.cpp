/*
 * Maps a normalised stage position to arrow positions on two tracks. Start measures each track's
 * half travel before centring the arrows, because MoveEyepiece scales by those values.
 */
#include "app/laboratory/PlatformOperationController.h"

#include "app/widgets/UINodeExtensions.h"
#include "engine/ui/RectTransform.h"

namespace ktplox {

using engine::ui::RectTransform;

namespace {

// Half an arrow's travel along its track between the track's margins.
float HalfTravel(const engine::Node* track, int axis, float margin) {
    const RectTransform* rect = RectTransform::Find(track);
    // A track 216 wide with margin 8 gives (216 - 16) / 2 = 100.
    return ((rect ? rect->size()[axis] : 0.0f) - 2 * margin) * 0.5f;
}

}  // namespace

void PlatformOperationController::Start() {
    engine::Node* horizontal = UINodeExtensions::FindChildNode(&node(), "Horizontal");
    engine::Node* vertical = UINodeExtensions::FindChildNode(&node(), "Vertical");
    _horizontalWidth = HalfTravel(horizontal, 0, START_OFFSET.x);
    _verticalHeight = HalfTravel(vertical, 1, START_OFFSET.y);
    horizontalArrow = UINodeExtensions::FindChildNode(horizontal, "Arrow");
    verticalArrow = UINodeExtensions::FindChildNode(vertical, "Arrow");
    ResetEyepiece();
}

void PlatformOperationController::MoveEyepiece(float offset_x, float offset_y) {
    if (RectTransform* arrow = RectTransform::Find(horizontalArrow.Get())) {
        // With half travel 100, offsets -1, 0 and 1 give x = 8, 108 and 208.
        arrow->anchoredPosition.x = START_OFFSET.x + _horizontalWidth + offset_x * _horizontalWidth;
    }
    if (RectTransform* arrow = RectTransform::Find(verticalArrow.Get())) {
        // Negated because y counts down from the top: with half travel 50, offset 1 gives -5 and
        // -1 gives -105.
        arrow->anchoredPosition.y = -(START_OFFSET.y + _verticalHeight - offset_y * _verticalHeight);
    }
}

}  // namespace ktplox
