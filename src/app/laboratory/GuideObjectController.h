#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Ref.h"

namespace ktplox {

// A screen element that the experiment guide can lift into its own layer:
// while lifted it shows its highlight and brings its companions along.
class GuideObjectController : public engine::Component {
public:
    // Where a node stood: its parent and its sibling index there.
    struct GuideParent {
        explicit GuideParent(const engine::Node& node);
        // Puts the node back under the parent, at the same place on screen
        // and at the remembered sibling index.
        void ResetParent(engine::Node& node) const;

        engine::Ref<engine::Node> parent;
        std::size_t index;
    };

    // A lifted element and where it came from.
    struct GuideNode {
        explicit GuideNode(engine::Node& node) : node(&node), parent(node) {}

        engine::Ref<engine::Node> node;
        GuideParent parent;
    };

    // Set in the scene; each may be absent.
    engine::Ref<engine::Node> circleAnimation;
    std::vector<engine::Ref<engine::Node>> controllers;

    // Lifts the companions beside the node, which the guide has just lifted,
    // or puts them back.
    void ShowGuide(bool show);

    // Puts lifted nodes back where they came from and forgets them.
    static void RestoreInReverse(std::vector<GuideNode>& lifted);

protected:
    void Start() override;

private:
    // The lifted companions with the places they came from, in lifting order.
    std::vector<GuideNode> _controllerParents;
};

}  // namespace ktplox
