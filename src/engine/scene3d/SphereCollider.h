#pragma once

#include "engine/scene3d/Collider.h"

namespace engine::scene3d {

// A sphere of the node's space (an ellipsoid under a non-uniform scale).
class SphereCollider : public Collider {
public:
    glm::vec3 center{0.0f, 0.0f, 0.0f};
    float radius = 0.5f;

protected:
    std::optional<LocalHit> IntersectLocal(glm::vec3 origin, glm::vec3 direction) const override {
        return IntersectSphere(origin, direction, center, radius);
    }
};

}  // namespace engine::scene3d
