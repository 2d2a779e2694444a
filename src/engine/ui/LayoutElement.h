#pragma once

#include "engine/core/Node.h"
#include "engine/ui/LayoutUtility.h"

namespace engine::ui {

// Overrides the layout sizes of its rect: each value that is set (>= 0)
// replaces what the text, image or layout group on the node would ask for.
// A rect that ignores layout is left where it is by its parent's layout group.
class LayoutElement : public Component {
public:
    static constexpr float UNSET = -1.0f;

    float minWidth = UNSET;
    float minHeight = UNSET;
    float preferredWidth = UNSET;
    float preferredHeight = UNSET;
    float flexibleWidth = UNSET;
    float flexibleHeight = UNSET;
    bool ignoreLayout = false;

    // The set values along the axis (UNSET where not set).
    LayoutSizes sizes(Axis axis) const {
        return axis == Axis::Horizontal ? LayoutSizes{minWidth, preferredWidth, flexibleWidth}
                                        : LayoutSizes{minHeight, preferredHeight, flexibleHeight};
    }
};

}  // namespace engine::ui
