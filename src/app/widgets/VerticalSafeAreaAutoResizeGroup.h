#pragma once

#include <vector>

#include "engine/core/Node.h"

namespace ktplox {

// Keeps several rects out of the safe area's bands at once, each by its own
// anchoring. Bound to the scene's events; each call applies it once more.
class VerticalSafeAreaAutoResizeGroup : public engine::Component {
public:
    bool onlyResizeWhenOutSafeArea = true;
    float topMargin = 0;
    // The nodes of the rects, in order. A missing entry, or one whose node
    // adjusts itself with a VerticalSafeAreaAutoResizer, ends the pass: the
    // rects after it stay as they are.
    std::vector<engine::Ref<engine::Node>> childs;

    void ResizeChildRects();
};

}  // namespace ktplox
