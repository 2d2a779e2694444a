#pragma once

#include "engine/core/Node.h"

namespace engine::ui {

// Settings for a whole subtree: its opacity, whether its controls can be
// used and whether it takes pointer input. Groups multiply down the tree
// unless one ignores its parents.
class CanvasGroup : public Component {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    // The combined settings of the enabled groups on the node and its ancestors.
    static float EffectiveAlpha(const Node& node);
    static bool AllowsInteraction(const Node& node);
    static bool AllowsRaycasts(const Node& node);
};

}  // namespace engine::ui
