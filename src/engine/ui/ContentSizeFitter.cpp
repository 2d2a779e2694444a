/*
 * Writes a rect's size delta so that the rect ends up at its min or preferred layout size.
 */
#include "engine/ui/ContentSizeFitter.h"

#include "engine/ui/RectTransform.h"

namespace engine::ui {

void ContentSizeFitter::SetLayout(Axis axis, const LayoutSizes& sizes) {
    FitMode mode = fit(axis);
    if (mode == FitMode::Unconstrained) {
        return;
    }
    float size = mode == FitMode::MinSize ? sizes.min : sizes.preferred;
    RectTransform& rect = RectTransform::Of(node());
    const RectTransform* parent = RectTransform::Find(node().parent());
    float parentSize = parent ? AlongAxis(parent->size(), axis) : 0.0f;
    float anchorSpan = AlongAxis(rect.anchorMax, axis) - AlongAxis(rect.anchorMin, axis);
    // Anchors already contribute parentSize * anchorSpan: a 150 target in a 400 parent with
    // anchors 0 to 1 needs -250.
    AlongAxis(rect.sizeDelta, axis) = size - parentSize * anchorSpan;
}

}  // namespace engine::ui
