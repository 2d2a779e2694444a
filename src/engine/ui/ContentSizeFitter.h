#pragma once

#include "engine/core/Node.h"
#include "engine/ui/LayoutUtility.h"

namespace engine::ui {

// Sizes its own rect to its content along each axis it fits: to the min or
// the preferred layout size (a text's, a layout group's, a layout
// element's). The size delta is changed so the rect gets that size with its
// current anchors. The layout rebuilder applies it.
class ContentSizeFitter final : public Component {
public:
    enum class FitMode { Unconstrained, MinSize, PreferredSize };

    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    FitMode fit(Axis axis) const { return axis == Axis::Horizontal ? horizontalFit : verticalFit; }

    // Sizes the rect along the axis from its layout sizes there.
    void SetLayout(Axis axis, const LayoutSizes& sizes);
};

}  // namespace engine::ui
