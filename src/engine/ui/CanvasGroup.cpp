#include "engine/ui/CanvasGroup.h"

namespace engine::ui {
namespace {

// Calls visit for each enabled group from the node upwards, until a group
// that ignores its parents or until visit answers false.
template <typename Visit>
void ForEachGroup(const Node& node, Visit visit) {
    for (const Node* up = &node; up; up = up->parent()) {
        for (auto* group : up->GetComponents<CanvasGroup>()) {
            if (!group->enabled()) {
                continue;
            }
            if (!visit(*group) || group->ignoreParentGroups) {
                return;
            }
        }
    }
}

}  // namespace

float CanvasGroup::EffectiveAlpha(const Node& node) {
    float alpha = 1.0f;
    ForEachGroup(node, [&](const CanvasGroup& group) {
        alpha *= group.alpha;
        return true;
    });
    return alpha;
}

bool CanvasGroup::AllowsInteraction(const Node& node) {
    bool allowed = true;
    ForEachGroup(node, [&](const CanvasGroup& group) {
        allowed = group.interactable;
        return allowed;
    });
    return allowed;
}

bool CanvasGroup::AllowsRaycasts(const Node& node) {
    bool allowed = true;
    ForEachGroup(node, [&](const CanvasGroup& group) {
        allowed = group.blocksRaycasts;
        return allowed;
    });
    return allowed;
}

}  // namespace engine::ui
