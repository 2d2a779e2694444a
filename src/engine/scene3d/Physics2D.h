#pragma once

#include <glm/vec2.hpp>

#include "engine/scene3d/BoxCollider2D.h"

namespace engine::scene3d {

// Point tests against the enabled 2-D colliders on active nodes of the loaded scenes.
class Physics2D {
public:
    // The first collider in tree order that holds the world point; null when none.
    static BoxCollider2D* OverlapPoint(glm::vec2 point);
};

}  // namespace engine::scene3d
