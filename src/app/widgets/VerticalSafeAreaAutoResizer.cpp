/*
 * Shifts or grows a rect by the safe area's insets. The instance method reads the screen and its
 * own node, then either grows the height or delegates to the static method, which the group
 * component shares. That one picks the edge to move from the vertical anchors.
 */
#include "app/widgets/VerticalSafeAreaAutoResizer.h"

#include "app/widgets/UINodeUtils.h"
#include "engine/core/Screen.h"

namespace ktplox {
namespace {

using engine::ui::RectTransform;

// The new distance from the top: the margin below the inset when one is
// set, else the current distance plus the inset.
float BelowTopInset(float current, float topInset, float topMargin) {
    // Distances from the top are negative downwards: with an inset of 90, a current -20 becomes
    // -110, and a margin of 10 gives -100 whatever the current value.
    return topMargin > 0 ? -topInset - topMargin : current - topInset;
}

}  // namespace

void VerticalSafeAreaAutoResizer::ResizeRect() {
    const engine::Rect safeArea = engine::Screen::SafeArea();
    RectTransform* rect = RectTransform::Find(&node());
    // A top inset of 0 ends the pass even if there is a band at the bottom.
    if (safeArea.y == 0 || !rect) {
        return;
    }
    if (resizeHeight) {
        rect->sizeDelta.y += safeArea.y;
        return;
    }
    ResizeTransformForSafeArea(*rect, safeArea, onlyResizeWhenOutSafeArea, topMargin, bottomMargin);
}

void VerticalSafeAreaAutoResizer::ResizeTransformForSafeArea(RectTransform& rect, const engine::Rect& safeArea,
                                                             bool onlyResizeWhenOutSafeArea, float topMargin,
                                                             float bottomMargin) {
    const bool fromBottom = UINodeUtils::Approximately(rect.anchorMin.y, 0.0f);
    const bool fromTop = UINodeUtils::Approximately(rect.anchorMax.y, 1.0f);
    const float ay = rect.anchoredPosition.y;
    // A rect at y -120 is clear of an inset of 90, because 90 < 120; one at -20 is not.
    const bool clearOfTopInset = onlyResizeWhenOutSafeArea && safeArea.y < -ay;
    // The top is tested first, so a rect stretched over both anchors is handled here and its lower
    // edge stays put.
    if (fromTop) {
        if (clearOfTopInset) {
            return;
        }
        if (fromBottom) {
            glm::vec2 upper = rect.offsetMax();
            upper.y = BelowTopInset(upper.y, safeArea.y, topMargin);
            rect.SetOffsetMax(upper);
        } else {
            rect.anchoredPosition.y = BelowTopInset(ay, safeArea.y, topMargin);
        }
    } else if (fromBottom) {
        // What remains below the safe area: a screen height of 2400 with y 90 and height 2250
        // leaves 60. A rect at y 20 then moves to 80, or to 70 with a bottom margin of 10.
        const float bottomInset = static_cast<float>(engine::Screen::Height()) - safeArea.y - safeArea.height;
        if (bottomInset <= 0 || (onlyResizeWhenOutSafeArea && bottomInset < ay)) {
            return;
        }
        rect.anchoredPosition.y = bottomMargin > 0 ? bottomInset + bottomMargin : bottomInset + ay;
    }
}

}  // namespace ktplox
