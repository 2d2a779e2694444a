#pragma once

#include <glm/vec2.hpp>

#include "engine/core/Node.h"

namespace engine::scene3d {

// A rectangle in the XY plane of its node's space, for point tests (Physics2D).
class BoxCollider2D : public Component {
public:
    glm::vec2 offset{0.0f, 0.0f};
    glm::vec2 size{1.0f, 1.0f};

    // Whether a world point, taken in the node's plane, lies inside (edges included).
    bool OverlapPoint(glm::vec2 worldPoint) const;
};

}  // namespace engine::scene3d
