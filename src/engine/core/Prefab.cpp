/*
 * Builds a prefab's tree between BeginBuild and EndBuild of the lifecycle, closing the build on
 * success and on failure alike.
 */
#include "engine/core/Prefab.h"

#include <stdexcept>

#include "engine/core/Node.h"
#include "engine/core/detail/EngineContext.h"

namespace engine {

Node* Instantiate(const Prefab& prefab, Node* parent) {
    if (!prefab.IsValid()) {
        throw std::invalid_argument("Instantiate of an empty prefab \"" + prefab.name() + "\"");
    }
    auto& lifecycle = detail::Context().lifecycle;
    lifecycle.BeginBuild();
    Node* root = nullptr;
    try {
        root = Node::Create(prefab.name(), parent);
        prefab._builder(*root);
    } catch (...) {
        // Still null if Create itself threw, which Destroy accepts.
        Destroy(root);  // nothing half-built stays in the scene
        lifecycle.EndBuild();
        throw;
    }
    lifecycle.EndBuild();
    return root;
}

}  // namespace engine
