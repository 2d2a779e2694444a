/*
 * Asks each active collider on a wanted layer for its hit and keeps the closest; on equal
 * distances the first found stays.
 */
#include "engine/scene3d/Physics.h"

#include "engine/scene3d/ActiveComponents.h"

namespace engine::scene3d {

std::optional<RaycastHit> Physics::Raycast(const Ray& ray, float maxDistance, int layerMask) {
    std::optional<RaycastHit> nearest;
    for (const Collider* collider : ActiveComponents<Collider>()) {
        // Layer n is bit n: a mask of 5 admits layers 0 and 2.
        if ((layerMask & (1 << collider->node().layer())) == 0) {
            continue;
        }
        auto hit = collider->Raycast(ray, maxDistance);
        if (hit && (!nearest || hit->distance < nearest->distance)) {
            nearest = hit;
        }
    }
    return nearest;
}

}  // namespace engine::scene3d
