/*
 * Reads the safe area once and passes it, with the group's shared settings, to
 * VerticalSafeAreaAutoResizer for one entry after another.
 */
#include "app/widgets/VerticalSafeAreaAutoResizeGroup.h"

#include "app/widgets/VerticalSafeAreaAutoResizer.h"
#include "engine/core/Screen.h"
#include "engine/ui/RectTransform.h"

namespace ktplox {

void VerticalSafeAreaAutoResizeGroup::ResizeChildRects() {
    const engine::Rect safeArea = engine::Screen::SafeArea();
    // Without a top inset nothing moves, bottom-anchored entries included.
    if (safeArea.y == 0) {
        return;
    }
    for (const auto& child : childs) {
        engine::Node* entry = child.Get();
        engine::ui::RectTransform* rect = engine::ui::RectTransform::Find(entry);
        if (!rect || entry->GetComponent<VerticalSafeAreaAutoResizer>()) {
            return;
        }
        // The bottom margin of 0 makes a bottom-anchored entry keep its current distance on top of
        // the inset.
        VerticalSafeAreaAutoResizer::ResizeTransformForSafeArea(*rect, safeArea, onlyResizeWhenOutSafeArea,
                                                                topMargin, 0);
    }
}

}  // namespace ktplox
