#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/core/ChangeCounter.h"
#include "engine/core/StructureCounter.h"

namespace engine {
class Component;
class Node;
}  // namespace engine

namespace engine::detail {

// Runs the component callbacks: activation and deactivation, destruction,
// and the per-frame passes over the components of the loaded scenes, which
// are gathered in tree pre-order once per change of the tree (not per frame).
class Lifecycle {
public:
    Lifecycle() = default;
    Lifecycle(const Lifecycle&) = delete;
    Lifecycle& operator=(const Lifecycle&) = delete;

    // While a build (a prefab or a scene) is open, Awake and OnEnable wait
    // until the outermost build closes, so they see the authored fields.
    void BeginBuild();
    void EndBuild();

    // Awake (once) and OnEnable as due, when the component's node is active.
    void Activate(Component& component);
    void Disable(Component& component);
    void ActivateNode(Node& node);
    // Stops the routines of the node's components and runs OnDisable.
    void DeactivateNode(Node& node);

    // Ends the lifetime of an already detached and deactivated subtree and
    // runs OnDestroy; the memory goes with QueueFree.
    void EndSubtree(Node& node);
    void EndComponent(Component& component);
    void QueueFree(std::unique_ptr<Node> node);
    void QueueFree(std::unique_ptr<Component> component);
    void FreePending();

    // Children, components or active flags changed: what a frame shows changed too.
    void StructureChanged() {
        _structureChanged = true;
        ChangeCounter::Bump();
        StructureCounter::Bump();
    }

    void RunStarts();
    void RunFixedUpdates();
    void RunUpdates();
    void RunLateUpdates();

private:
    static void Call(Component& component, void (Component::*callback)(), const char* name);
    const std::vector<Component*>& FrameComponents();
    void Collect(const Node& node);

    int _buildDepth = 0;
    std::vector<Component*> _deferred;
    std::vector<std::unique_ptr<Node>> _freeNodes;
    std::vector<std::unique_ptr<Component>> _freeComponents;
    std::vector<Component*> _frameComponents;
    bool _structureChanged = true;
    std::size_t _awaitingStart = 0;  // awoken, not started, not destroyed
};

}  // namespace engine::detail
