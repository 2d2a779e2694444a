/*
 * Resolves a path by matching its first step to a root and leaving the rest to Node::Find.
 */
#include "engine/core/Scene.h"

#include <utility>

#include "engine/core/Node.h"

namespace engine {

Scene::Scene(std::string name) : _name(std::move(name)) {}

Scene::~Scene() = default;

Node* Scene::GetRoot(std::size_t index) const { return index < _roots.size() ? _roots[index].get() : nullptr; }

Node* Scene::Find(std::string_view path) const {
    auto slash = path.find('/');
    auto first = path.substr(0, slash);
    auto rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    for (const auto& root : _roots) {
        if (root->name() == first) {
            // With two roots named A only the first is searched, so "A/B" gives null if it lacks
            // B.
            return root->Find(rest);
        }
    }
    return nullptr;
}

}  // namespace engine
