/*
 * Lets the callback fill a new mesh before a renderer receives it; the callback is a plain
 * function pointer, so a lambda passed here can't capture anything.
 */
#include "app/scenes/MeshBuild.h"

#include <memory>

#include "engine/scene3d/MeshRenderer.h"

namespace ktplox::scenes {

engine::Node& AddMesh(const char* name, engine::Node* parent, glm::vec3 position,
                      void (*build)(engine::scene3d::Mesh& mesh)) {
    auto mesh = std::make_shared<engine::scene3d::Mesh>();
    build(*mesh);
    engine::Node* node = engine::Node::Create(name, parent);
    node->transform().SetLocalPosition(position);
    node->AddComponent<engine::scene3d::MeshRenderer>()->SetMesh(mesh);
    return *node;
}

}  // namespace ktplox::scenes
