#pragma once

#include <optional>

#include <glm/vec3.hpp>

#include "engine/core/Node.h"
#include "engine/scene3d/Ray.h"

namespace engine::scene3d {

class Collider;

// Where a ray met a collider, in world space.
struct RaycastHit {
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;
    Collider* collider = nullptr;

    Node& node() const;
};

// A 3-D shape in its node's space that ray casts hit (Physics::Raycast).
// A ray that starts inside the shape does not hit it.
class Collider : public Component {
public:
    // The nearest hit of a world ray within maxDistance.
    std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance) const;

protected:
    struct LocalHit {
        float t;  // along the local ray: point = origin + t * direction
        glm::vec3 normal;
    };
    // The entry of a ray given in the node's space (direction not unit length).
    virtual std::optional<LocalHit> IntersectLocal(glm::vec3 origin, glm::vec3 direction) const = 0;

    // Shared by the shapes: the entry into a sphere.
    static std::optional<LocalHit> IntersectSphere(glm::vec3 origin, glm::vec3 direction, glm::vec3 center,
                                                   float radius);

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine::scene3d
