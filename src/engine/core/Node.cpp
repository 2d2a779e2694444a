/*
 * Edits the tree through one pair of steps: Detach takes a node's unique_ptr out of the sibling
 * list that owns it, and Insert puts it into another. Creation, reparenting and destruction are
 * built from these two. A node in the tree has either a parent or, as a root, a scene; with
 * neither it is detached. After a move, RefreshActive compares the stored active flags with the
 * new position and hands the nodes that differ to the lifecycle. Each structural edit also reports
 * StructureChanged.
 */
#include "engine/core/Node.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/detail/EngineContext.h"

namespace engine {
namespace {

Node* FindActiveByName(Node& node, std::string_view name) {
    // An inactive node ends the search below it, since none of its descendants can be active in
    // the hierarchy either.
    if (!node.activeInHierarchy()) {
        return nullptr;
    }
    if (node.name() == name) {
        return &node;
    }
    for (std::size_t i = 0; i < node.childCount(); ++i) {
        if (auto* found = FindActiveByName(*node.GetChild(i), name)) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace

Node::~Node() = default;

Node* Node::Create(std::string name, Node* parent) {
    std::unique_ptr<Node> node(new Node(std::move(name)));
    Node* created = node.get();
    // The active flag of a new node starts false, so landing under an active parent counts as a
    // change and triggers activation inside Insert.
    created->Insert(std::move(node), parent, &SceneManager::ActiveScene());
    return created;
}

Node* Node::FindActive(std::string_view nameOrPath) {
    for (const Scene* scene : detail::Context().scenes.Loaded()) {
        if (nameOrPath.find('/') != std::string_view::npos) {
            // A path that leads to an inactive node does not end the search; the next scene is
            // tried.
            if (auto* found = scene->Find(nameOrPath); found && found->activeInHierarchy()) {
                return found;
            }
            continue;
        }
        for (std::size_t i = 0; i < scene->rootCount(); ++i) {
            if (auto* found = FindActiveByName(*scene->GetRoot(i), nameOrPath)) {
                return found;
            }
        }
    }
    return nullptr;
}

void Node::SetActive(bool active) {
    if (_activeSelf == active) {
        return;
    }
    _activeSelf = active;
    RefreshActive();
}

void Node::SetParent(Node* parent, bool worldPositionStays) {
    // A node with neither parent nor scene is refused too, since Detach would have no sibling list
    // to take it from.
    if (IsDestroyed() || !(_parent || _scene)) {
        Log::Error("SetParent on destroyed node \"" + _name + "\"");
        return;
    }
    // IsChildOf counts the node itself, so this one test rejects both self-parenting and a cycle
    // in which a node would own its own ancestor.
    if (parent && (parent->IsDestroyed() || parent->IsChildOf(*this))) {
        Log::Error("SetParent refused: \"" + parent->Path() + "\" cannot be the parent of \"" + Path() + "\"");
        return;
    }
    std::vector<std::function<void()>> restorePlacement;
    if (worldPositionStays) {
        // Has to be captured before Detach, while the node still stands under its old parent.
        restorePlacement = KeepPlacement();
    }
    auto owned = Detach();
    Insert(std::move(owned), parent, &SceneManager::ActiveScene());
    for (const auto& restore : restorePlacement) {
        restore();
    }
}

std::vector<std::function<void()>> Node::KeepPlacement() {
    std::vector<std::function<void()>> restores;
    for (const auto& extension : _extensions) {
        if (auto restore = extension->KeepPlacement()) {
            restores.push_back(std::move(restore));
        }
    }
    // The world pose is only the fallback: a single extension that answers replaces it, so the two
    // never compete over the same transform.
    if (restores.empty()) {
        Transform::WorldPose pose = _transform.CurrentWorldPose();
        restores.push_back([this, pose] { _transform.RestoreWorldPose(pose); });
    }
    return restores;
}

// Walks up to the root on each call, so moving a subtree to another scene needs no update of its
// descendants.
Scene* Node::scene() const {
    const Node* root = this;
    while (root->_parent) {
        root = root->_parent;
    }
    return root->_scene;
}

std::size_t Node::GetSiblingIndex() const {
    if (!_parent && !_scene) {
        return 0;
    }
    const auto& siblings = Siblings();
    auto it = std::find_if(siblings.begin(), siblings.end(), [this](const auto& node) { return node.get() == this; });
    return static_cast<std::size_t>(it - siblings.begin());
}

void Node::SetSiblingIndex(std::size_t index) {
    if (!_parent && !_scene) {
        return;
    }
    auto& siblings = Siblings();
    auto from = siblings.begin() + static_cast<std::ptrdiff_t>(GetSiblingIndex());
    // The list contains this node, so size() - 1 cannot wrap; an index past the end means the last
    // place.
    auto to = siblings.begin() + static_cast<std::ptrdiff_t>(std::min(index, siblings.size() - 1));
    // Rotating shifts the nodes in between by one and keeps their order. In A B C D, moving A to
    // index 2 gives B C A D, and moving D to index 1 gives A D B C.
    if (from < to) {
        std::rotate(from, from + 1, to + 1);
    } else {
        std::rotate(to, from, from + 1);
    }
    detail::Context().lifecycle.StructureChanged();
}

void Node::SetAsLastSibling() {
    if (_parent || _scene) {
        SetSiblingIndex(Siblings().size() - 1);
    }
}

Node* Node::Find(std::string_view path) const {
    const Node* node = this;
    // Each round consumes one step: "A/B/C" looks for A and leaves "B/C". Of several children with
    // the same name the first is taken, with no return to the others if a later step fails.
    while (node && !path.empty()) {
        auto slash = path.find('/');
        auto step = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        auto it = std::find_if(node->_children.begin(), node->_children.end(),
                               [step](const auto& child) { return child->_name == step; });
        node = it == node->_children.end() ? nullptr : it->get();
    }
    return const_cast<Node*>(node);
}

bool Node::IsChildOf(const Node& ancestor) const {
    for (const Node* node = this; node; node = node->_parent) {
        if (node == &ancestor) {
            return true;
        }
    }
    return false;
}

std::string Node::Path() const {
    std::string path = _name;
    for (const Node* node = _parent; node; node = node->_parent) {
        path = node->_name + "/" + path;
    }
    return path;
}

void Node::Attach(std::unique_ptr<Component> component) {
    // The reference stays valid after the move below, because the component lives on the heap and
    // only its owning pointer changes place.
    Component& attached = *component;
    attached._node = this;
    _components.push_back(std::move(component));
    auto& lifecycle = detail::Context().lifecycle;
    lifecycle.StructureChanged();
    lifecycle.Activate(attached);
}

// The caller must hold the result, or the subtree is freed at once. The active flag keeps its old
// value, so a move between two active parents shows no change in Insert and runs no callbacks.
std::unique_ptr<Node> Node::Detach() {
    auto& siblings = Siblings();
    auto it = std::find_if(siblings.begin(), siblings.end(), [this](const auto& node) { return node.get() == this; });
    auto owned = std::move(*it);
    siblings.erase(it);
    _parent = nullptr;
    _scene = nullptr;
    detail::Context().lifecycle.StructureChanged();
    return owned;
}

void Node::Insert(std::unique_ptr<Node> node, Node* parent, Scene* scene) {
    node->_parent = parent;
    // Setting one of the two and clearing the other keeps Siblings pointing at the list that
    // really owns the node.
    node->_scene = parent ? nullptr : scene;
    Node* inserted = node.get();
    (parent ? parent->_children : scene->_roots).push_back(std::move(node));
    inserted->_transform.Changed();
    detail::Context().lifecycle.StructureChanged();
    inserted->RefreshActive();
}

// Valid only while the node is attached; callers check for a parent or scene first.
std::vector<std::unique_ptr<Node>>& Node::Siblings() const { return _parent ? _parent->_children : _scene->_roots; }

void Node::RefreshActive() {
    std::vector<Node*> changed;
    // The flags of the whole subtree are updated before the first callback runs, so callbacks see
    // a consistent hierarchy.
    CollectChanged(changed);
    if (changed.empty()) {
        return;
    }
    auto& lifecycle = detail::Context().lifecycle;
    lifecycle.StructureChanged();
    // Callbacks may change the tree again; each node is handled by the state it has by then.
    for (Node* node : changed) {
        if (node->_activeInHierarchy) {
            lifecycle.ActivateNode(*node);
        } else {
            lifecycle.DeactivateNode(*node);
        }
    }
}

void Node::CollectChanged(std::vector<Node*>& changed) {
    bool active = _activeSelf && (_parent ? _parent->_activeInHierarchy : _scene != nullptr);
    // Descendants depend on this flag, so an unchanged node ends the walk. If a parent is switched
    // off and its child was already off by its own flag, the child's subtree is skipped.
    if (active == _activeInHierarchy) {
        return;
    }
    _activeInHierarchy = active;
    changed.push_back(this);
    for (const auto& child : _children) {
        child->CollectChanged(changed);
    }
}

void Destroy(Node* node) {
    // A detached node is already being destroyed (a callback of its own destruction asked again).
    if (!node || node->IsDestroyed() || !(node->_parent || node->_scene)) {
        return;
    }
    auto owned = node->Detach();
    // Without parent and scene the active state comes out false, so this deactivates the subtree
    // before EndSubtree. Ownership is handed over last, which keeps the node alive through both
    // calls.
    node->RefreshActive();
    auto& lifecycle = detail::Context().lifecycle;
    lifecycle.EndSubtree(*node);
    lifecycle.QueueFree(std::move(owned));
}

}  // namespace engine
