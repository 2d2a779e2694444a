#pragma once

#include <vector>

#include "engine/core/Node.h"

namespace ktplox {

// Grows a page's top bar into the band above the safe area, moving its
// title (and the nodes that line up with it) down by half the growth so
// they stay centred in the visible part. Bound to the scene's events; each
// call grows the bar once more.
class TopBarSafeAreaAutoResizer : public engine::Component {
public:
    // The node of the bar's title rect.
    engine::Ref<engine::Node> centerTitle;
    // Moved with the title; entries without a rect are skipped.
    std::vector<engine::Ref<engine::Node>> verticalFitObjects;

    void ResizeTopBar();
};

}  // namespace ktplox
