/*
 * Returns the first active collider whose own test accepts the point and stops there, so
 * overlapping colliders are not compared.
 */
#include "engine/scene3d/Physics2D.h"

#include "engine/scene3d/ActiveComponents.h"

namespace engine::scene3d {

BoxCollider2D* Physics2D::OverlapPoint(glm::vec2 point) {
    for (BoxCollider2D* collider : ActiveComponents<BoxCollider2D>()) {
        if (collider->OverlapPoint(point)) {
            return collider;
        }
    }
    return nullptr;
}

}  // namespace engine::scene3d
