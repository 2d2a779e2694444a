#pragma once

#include <limits>
#include <optional>

#include "engine/scene3d/Collider.h"
#include "engine/scene3d/Ray.h"

namespace engine::scene3d {

// Ray casts against the enabled colliders on active nodes of the loaded scenes.
class Physics {
public:
    static constexpr int AllLayers = ~0;

    // The nearest hit within maxDistance on a node whose layer is in layerMask.
    static std::optional<RaycastHit> Raycast(const Ray& ray,
                                             float maxDistance = std::numeric_limits<float>::infinity(),
                                             int layerMask = AllLayers);
};

}  // namespace engine::scene3d
