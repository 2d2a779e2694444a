/*
 * Drives component callbacks from flags kept on each component: awakened, enabled-called and
 * started. Activation sets the first two and RunStarts the third, after which the update passes
 * reach the component. Each of these flags changes before its callback, so a callback that
 * re-enters here or throws is not called again for the same change. Destruction has two halves:
 * lifetimes end at once, while memory waits in queues until FreePending, which keeps the pointers
 * held by a running pass valid.
 */
#include "engine/core/detail/Lifecycle.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/detail/EngineContext.h"

namespace engine::detail {
namespace {

std::vector<Component*> ComponentsOf(const Node& node) { return node.GetComponents<Component>(); }

void CollectSubtree(Node& node, std::vector<Node*>& nodes) {
    nodes.push_back(&node);
    for (std::size_t i = 0; i < node.childCount(); ++i) {
        CollectSubtree(*node.GetChild(i), nodes);
    }
}

}  // namespace

void Lifecycle::BeginBuild() { ++_buildDepth; }

void Lifecycle::EndBuild() {
    if (--_buildDepth > 0) {
        return;
    }
    // Taken out first, because an Awake run below may open a build of its own and defer more.
    auto built = std::move(_deferred);
    _deferred.clear();
    for (Component* component : built) {
        Activate(*component);
    }
}

void Lifecycle::Activate(Component& component) {
    if (_buildDepth > 0) {
        _deferred.push_back(&component);
        return;
    }
    const Node& node = component.node();
    // The component may have been destroyed, or its node switched off, while it waited for a build
    // to close.
    if (component.IsDestroyed() || !node.activeInHierarchy()) {
        return;
    }
    if (!component._awakened) {
        component._awakened = true;
        ++_awaitingStart;
        Call(component, &Component::Awake, "Awake");
        // Awake may have destroyed the component or deactivated its node, and then OnEnable must
        // not follow.
        if (component.IsDestroyed() || !node.activeInHierarchy()) {
            return;
        }
    }
    if (component._enabled && !component._onEnabledCalled) {
        component._onEnabledCalled = true;
        Call(component, &Component::OnEnable, "OnEnable");
    }
}

void Lifecycle::Disable(Component& component) {
    if (component._onEnabledCalled) {
        component._onEnabledCalled = false;
        Call(component, &Component::OnDisable, "OnDisable");
    }
}

void Lifecycle::ActivateNode(Node& node) {
    // ComponentsOf gives a copy, so callbacks can add or remove components during the loop.
    for (Component* component : ComponentsOf(node)) {
        if (!node.activeInHierarchy()) {
            return;
        }
        Activate(*component);
    }
}

void Lifecycle::DeactivateNode(Node& node) {
    for (Component* component : ComponentsOf(node)) {
        component->StopAllRoutines();
        Disable(*component);
    }
}

void Lifecycle::EndSubtree(Node& root) {
    std::vector<Node*> nodes;
    // Gathered before any callback runs, so changes OnDestroy makes to the tree cannot upset the
    // walk; parents end before their children.
    CollectSubtree(root, nodes);
    for (Node* node : nodes) {
        node->EndLifetime();
        for (Component* component : ComponentsOf(*node)) {
            if (!component->IsDestroyed()) {
                EndComponent(*component);
            }
        }
    }
}

void Lifecycle::EndComponent(Component& component) {
    component.StopAllRoutines();
    Disable(component);
    component.EndLifetime();
    // Pairs OnDestroy with Awake: a component that never woke gets neither.
    if (component._awakened) {
        // Without this the count would never return to zero and RunStarts would lose its early
        // return.
        if (!component._started) {
            --_awaitingStart;
        }
        Call(component, &Component::OnDestroy, "OnDestroy");
    }
}

void Lifecycle::QueueFree(std::unique_ptr<Node> node) { _freeNodes.push_back(std::move(node)); }

void Lifecycle::QueueFree(std::unique_ptr<Component> component) { _freeComponents.push_back(std::move(component)); }

void Lifecycle::FreePending() {
    // Destructors may queue more, so this goes on until both queues stay empty; the moves keep the
    // vectors being emptied apart from those being filled.
    while (!_freeNodes.empty() || !_freeComponents.empty()) {
        auto nodes = std::move(_freeNodes);
        auto components = std::move(_freeComponents);
        _freeNodes.clear();
        _freeComponents.clear();
        components.clear();
        nodes.clear();
    }
}

void Lifecycle::RunStarts() {
    if (_awaitingStart == 0) {
        return;
    }
    for (Component* component : FrameComponents()) {
        // A disabled component stays counted and waits until a later pass finds it enabled.
        if (!component->_started && component->_onEnabledCalled) {
            component->_started = true;
            --_awaitingStart;
            Call(*component, &Component::Start, "Start");
        }
    }
}

void Lifecycle::RunFixedUpdates() {
    for (Component* component : FrameComponents()) {
        if (component->_started && component->_onEnabledCalled) {
            Call(*component, &Component::FixedUpdate, "FixedUpdate");
        }
    }
}

void Lifecycle::RunUpdates() {
    for (Component* component : FrameComponents()) {
        // Destruction and disabling clear _onEnabledCalled, so ended components still in the list
        // are skipped; one added during this pass must first go through RunStarts.
        if (component->_started && component->_onEnabledCalled) {
            Call(*component, &Component::Update, "Update");
        }
    }
}

void Lifecycle::RunLateUpdates() {
    for (Component* component : FrameComponents()) {
        if (component->_started && component->_onEnabledCalled) {
            Call(*component, &Component::LateUpdate, "LateUpdate");
        }
    }
}

void Lifecycle::Call(Component& component, void (Component::*callback)(), const char* name) {
    try {
        (component.*callback)();
    } catch (...) {
        Log::Exception(std::current_exception(), std::string(name) + " of " + component.Describe());
    }
}

// The list is rebuilt only between passes; callbacks that change the tree
// mark it, and what they destroy stays allocated until the end of the frame.
const std::vector<Component*>& Lifecycle::FrameComponents() {
    if (_structureChanged) {
        _structureChanged = false;
        _frameComponents.clear();
        for (const Scene* scene : Context().scenes.Loaded()) {
            for (std::size_t i = 0; i < scene->rootCount(); ++i) {
                Collect(*scene->GetRoot(i));
            }
        }
    }
    return _frameComponents;
}

void Lifecycle::Collect(const Node& node) {
    // An inactive node hides its whole subtree, but disabled components are collected, so enabling
    // one needs no rebuild.
    if (!node._activeInHierarchy) {
        return;
    }
    for (const auto& component : node._components) {
        _frameComponents.push_back(component.get());
    }
    for (const auto& child : node._children) {
        Collect(*child);
    }
}

}  // namespace engine::detail
