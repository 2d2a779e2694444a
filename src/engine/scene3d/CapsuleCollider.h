#pragma once

#include "engine/scene3d/Collider.h"

namespace engine::scene3d {

// A cylinder with hemispherical ends along one axis of the node's space;
// height counts the ends and is at least twice the radius.
class CapsuleCollider : public Collider {
public:
    enum class Direction { X = 0, Y = 1, Z = 2 };

    glm::vec3 center{0.0f, 0.0f, 0.0f};
    float radius = 0.5f;
    float height = 2.0f;
    Direction direction = Direction::Y;

protected:
    std::optional<LocalHit> IntersectLocal(glm::vec3 origin, glm::vec3 rayDirection) const override;
};

}  // namespace engine::scene3d
