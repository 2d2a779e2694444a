#pragma once

#include "engine/scene3d/Collider.h"

namespace engine::scene3d {

// An axis-aligned box of the node's space.
class BoxCollider : public Collider {
public:
    glm::vec3 center{0.0f, 0.0f, 0.0f};
    glm::vec3 size{1.0f, 1.0f, 1.0f};

protected:
    std::optional<LocalHit> IntersectLocal(glm::vec3 origin, glm::vec3 direction) const override;
};

}  // namespace engine::scene3d
