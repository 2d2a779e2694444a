/*
 * Tests a world point against the rectangle by bringing the point into the node's space, where
 * offset and size apply without conversion.
 */
#include "engine/scene3d/BoxCollider2D.h"

#include <cmath>

namespace engine::scene3d {

bool BoxCollider2D::OverlapPoint(glm::vec2 worldPoint) const {
    const Transform& transform = node().transform();
    glm::vec3 local = transform.InverseTransformPoint({worldPoint.x, worldPoint.y, transform.position().z});
    glm::vec2 fromCenter = glm::vec2(local) - offset;
    return std::abs(fromCenter.x) <= size.x * 0.5f && std::abs(fromCenter.y) <= size.y * 0.5f;
}

}  // namespace engine::scene3d
