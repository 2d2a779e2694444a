#pragma once

#include <glm/vec3.hpp>

#include "engine/core/Node.h"
#include "engine/scene3d/Mesh.h"

namespace ktplox::scenes {

// A node at the position under the parent, drawing the mesh that build fills
// with primitives: how the 3-D scenes model rooms, furniture and figures.
engine::Node& AddMesh(const char* name, engine::Node* parent, glm::vec3 position,
                      void (*build)(engine::scene3d::Mesh& mesh));

}  // namespace ktplox::scenes
