#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace engine {

class Node;
class Scene;

// Data that a subsystem attaches to nodes of its own kind (the UI toolkit's
// RectTransform, for one). A node owns at most one extension of each type.
class NodeExtension {
public:
    virtual ~NodeExtension() = default;
    Node& node() const { return *_node; }

    // Asked by SetParent(parent, true) just before the move: what puts the
    // node back where it stands now (the UI rect on screen, say) once it is
    // under the new parent, or nothing when the extension places nothing.
    // An extension that answers takes over from the world pose.
    virtual std::function<void()> KeepPlacement() { return {}; }

private:
    friend class Node;
    Node* _node = nullptr;
};

// A named node of a scene: ordered children, a tag, an own active flag and
// the derived active-in-hierarchy, a transform, and the components it owns.
// Nodes are created with Create (or by instantiating a prefab) and owned by
// their parent or scene; Destroy ends them.
class Node final : public Object {
public:
    // Creates the node under parent, or as a root of the active scene when
    // parent is null. On an active parent it is active at once.
    static Node* Create(std::string name, Node* parent = nullptr);

    // The first node of that name that is active in the loaded scenes
    // (pre-order, active scene first). A path "A/B" starts at a root.
    static Node* FindActive(std::string_view nameOrPath);

    ~Node() override;

    const std::string& name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }

    // "Untagged" until set.
    const std::string& tag() const { return _tag; }
    void SetTag(std::string tag) { _tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return _tag == tag; }

    // 0 to 31; ray casts can be limited to a set of layers.
    int layer() const { return _layer; }
    void SetLayer(int layer) { _layer = layer & 31; }

    bool activeSelf() const { return _activeSelf; }
    bool activeInHierarchy() const { return _activeInHierarchy; }
    // Activation runs Awake/OnEnable (deactivation OnDisable and stops the
    // routines) on every node of the subtree whose state changes, before it returns.
    void SetActive(bool active);

    Transform& transform() { return _transform; }
    const Transform& transform() const { return _transform; }

    Node* parent() const { return _parent; }
    // Moves the node to the end of parent's children (a root of the active
    // scene for null). It keeps its local transform, or with
    // worldPositionStays where it stands: a UI node its rect on screen (the
    // anchored position and size recomputed under the new parent), any
    // other node its world pose. Refused (Error log) for the node itself, a
    // descendant or a destroyed node.
    void SetParent(Node* parent, bool worldPositionStays = false);
    // The scene the node is in; null once destroyed.
    Scene* scene() const;

    std::size_t childCount() const { return _children.size(); }
    Node* GetChild(std::size_t index) const { return index < _children.size() ? _children[index].get() : nullptr; }
    std::size_t GetSiblingIndex() const;
    void SetSiblingIndex(std::size_t index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();

    // The descendant at a relative path of child names ("A/B/C"), inactive
    // ones included; null when a step is missing. "" is the node itself.
    Node* Find(std::string_view path) const;
    // True for the node itself and its descendants.
    bool IsChildOf(const Node& ancestor) const;
    // The names from the root, "Root/A/B".
    std::string Path() const;

    // Adds a component; on a node active in the hierarchy its Awake and
    // OnEnable have run when this returns.
    template <typename T, typename... Args>
    T* AddComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T* added = component.get();
        Attach(std::move(component));
        return added;
    }

    // The first component that is a T (or derives from it), in the order added.
    template <typename T>
    T* GetComponent() const {
        for (const auto& component : _components) {
            if (auto* found = dynamic_cast<T*>(component.get())) {
                return found;
            }
        }
        return nullptr;
    }

    template <typename T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> found;
        CollectComponents(found, false, true);
        return found;
    }

    // This node first, then its descendants in pre-order; nodes that are not
    // active in the hierarchy are skipped unless includeInactive.
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !_activeInHierarchy) {
            return nullptr;
        }
        if (auto* found = GetComponent<T>()) {
            return found;
        }
        for (const auto& child : _children) {
            if (auto* found = child->GetComponentInChildren<T>(includeInactive)) {
                return found;
            }
        }
        return nullptr;
    }

    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> found;
        CollectComponents(found, includeInactive, false);
        return found;
    }

    // This node first, then its ancestors.
    template <typename T>
    T* GetComponentInParent(bool includeInactive = false) const {
        for (const Node* node = this; node; node = node->_parent) {
            if (includeInactive || node->_activeInHierarchy) {
                if (auto* found = node->GetComponent<T>()) {
                    return found;
                }
            }
        }
        return nullptr;
    }

    std::size_t componentCount() const { return _components.size(); }

    template <typename T>
    T* GetExtension() const {
        for (const auto& extension : _extensions) {
            if (auto* found = dynamic_cast<T*>(extension.get())) {
                return found;
            }
        }
        return nullptr;
    }

    template <typename T, typename... Args>
    T& GetOrAddExtension(Args&&... args) {
        if (auto* existing = GetExtension<T>()) {
            return *existing;
        }
        auto extension = std::make_unique<T>(std::forward<Args>(args)...);
        T& added = *extension;
        extension->_node = this;
        _extensions.push_back(std::move(extension));
        return added;
    }

private:
    friend class Scene;
    friend class SceneManager;
    friend class detail::Lifecycle;
    friend void Destroy(Node* node);
    friend void Destroy(Component* component);

    explicit Node(std::string name) : _name(std::move(name)), _transform(*this) {}

    void Attach(std::unique_ptr<Component> component);
    // Takes the node out of its parent's children (or its scene's roots).
    std::unique_ptr<Node> Detach();
    void Insert(std::unique_ptr<Node> node, Node* parent, Scene* scene);
    std::vector<std::unique_ptr<Node>>& Siblings() const;
    // What puts the node back where it stands after a move (SetParent).
    std::vector<std::function<void()>> KeepPlacement();
    // Recomputes active-in-hierarchy below here and runs the callbacks of
    // the nodes whose state changed.
    void RefreshActive();
    void CollectChanged(std::vector<Node*>& changed);

    template <typename T>
    void CollectComponents(std::vector<T*>& found, bool includeInactive, bool selfOnly) const {
        if (!selfOnly && !includeInactive && !_activeInHierarchy) {
            return;
        }
        for (const auto& component : _components) {
            if (auto* match = dynamic_cast<T*>(component.get())) {
                found.push_back(match);
            }
        }
        if (!selfOnly) {
            for (const auto& child : _children) {
                child->CollectComponents(found, includeInactive, false);
            }
        }
    }

    std::string _name;
    std::string _tag = "Untagged";
    int _layer = 0;
    bool _activeSelf = true;
    bool _activeInHierarchy = false;
    Transform _transform;
    Node* _parent = nullptr;
    Scene* _scene = nullptr;  // set on roots only
    std::vector<std::unique_ptr<Node>> _children;
    std::vector<std::unique_ptr<Component>> _components;
    std::vector<std::unique_ptr<NodeExtension>> _extensions;
};

// Destroys the node and its subtree at once: it is detached from its parent
// and deactivated (OnDisable), its routines stop, OnDestroy runs; its memory
// is freed at the end of the frame.
void Destroy(Node* node);

}  // namespace engine
