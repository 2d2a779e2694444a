#pragma once

#include <functional>
#include <string>
#include <utility>

namespace engine {

class Node;

// A template: a named factory that builds a node tree. The builder receives
// the new root (named after the prefab) and adds components and children to
// it, as the template was authored.
class Prefab {
public:
    using Builder = std::function<void(Node& root)>;

    Prefab() = default;
    Prefab(std::string name, Builder builder) : _name(std::move(name)), _builder(std::move(builder)) {}

    const std::string& name() const { return _name; }
    bool IsValid() const { return static_cast<bool>(_builder); }

private:
    friend Node* Instantiate(const Prefab& prefab, Node* parent);
    std::string _name;
    Builder _builder;
};

// Builds the prefab under parent (a root of the active scene for null). The
// components see the authored fields in Awake: Awake and OnEnable run once
// the whole tree is built, before this returns. Throws std::invalid_argument
// for an empty prefab; a builder's exception propagates (nothing is left behind).
Node* Instantiate(const Prefab& prefab, Node* parent = nullptr);

}  // namespace engine
