#pragma once

#include "engine/core/Node.h"
#include "engine/core/Rect.h"
#include "engine/ui/RectTransform.h"

namespace ktplox {

// Keeps a UI rect out of the bands that the safe area leaves at the top and
// bottom of the screen, by its vertical anchoring: a stretched rect's upper
// edge comes down, a top-anchored rect moves down, a bottom-anchored one up.
// Bound to the scene's events; each call applies the adjustment once more.
class VerticalSafeAreaAutoResizer : public engine::Component {
public:
    // Grow the height by the top inset instead of moving.
    bool resizeHeight = false;
    // Leave rects alone that already sit clear of the inset.
    bool onlyResizeWhenOutSafeArea = true;
    // When above 0, the distance kept from the inset instead of the current one.
    float topMargin = 0;
    float bottomMargin = 0;

    void ResizeRect();

    // The adjustment of one rect; safeArea in screen pixels with y the top
    // inset. Rects anchored neither to the top nor to the bottom stay.
    static void ResizeTransformForSafeArea(engine::ui::RectTransform& rect, const engine::Rect& safeArea,
                                           bool onlyResizeWhenOutSafeArea, float topMargin, float bottomMargin);
};

}  // namespace ktplox
