/*
 * Moves nodes into another layer and back by noting each node's parent and sibling index before it
 * leaves. ShowGuide does this for the companions, and both its list and any other list of
 * GuideNode go back through RestoreInReverse.
 */
#include "app/laboratory/GuideObjectController.h"

namespace ktplox {

// Each remembered index counts the siblings that were still there when that
// node left, so the nodes go back in the reverse order of their lifting.
void GuideObjectController::RestoreInReverse(std::vector<GuideNode>& lifted) {
    // With siblings A and B lifted in that order, both note index 0. Putting B back first and then
    // A gives A, B again; the other order would give B, A.
    for (auto it = lifted.rbegin(); it != lifted.rend(); ++it) {
        if (engine::Node* liftedNode = it->node.Get()) {
            it->parent.ResetParent(*liftedNode);
        }
    }
    lifted.clear();
}

GuideObjectController::GuideParent::GuideParent(const engine::Node& node)
    : parent(node.parent()), index(node.GetSiblingIndex()) {}

void GuideObjectController::GuideParent::ResetParent(engine::Node& node) const {
    if (engine::Node* home = parent.Get()) {
        node.SetParent(home, true);
        node.SetSiblingIndex(index);
    }
}

void GuideObjectController::Start() {
    if (engine::Node* circle = circleAnimation.Get()) {
        circle->SetActive(false);
    }
}

void GuideObjectController::ShowGuide(bool show) {
    if (engine::Node* circle = circleAnimation.Get()) {
        circle->SetActive(show);
    }
    if (show) {
        _controllerParents.clear();
        engine::Node* layer = node().parent();
        for (std::size_t i = 0; i < controllers.size(); ++i) {
            engine::Node* companion = controllers[i].Get();
            if (!companion) {
                continue;
            }
            // Must come before SetParent, after which the node would report the layer as its home.
            _controllerParents.emplace_back(*companion);
            companion->SetParent(layer, true);
            companion->SetSiblingIndex(i + 1);
        }
        return;
    }
    RestoreInReverse(_controllerParents);
}

}  // namespace ktplox
