/*
 * Applies the waiting rotation and position at a fixed step and clears them, so each request moves
 * the body once.
 */
#include "engine/scene3d/Rigidbody.h"

namespace engine::scene3d {

void Rigidbody::FixedUpdate() {
    Transform& transform = node().transform();
    if (_pendingRotation) {
        transform.SetRotation(*_pendingRotation);
        _pendingRotation.reset();
    }
    if (_pendingPosition) {
        transform.SetPosition(*_pendingPosition);
        _pendingPosition.reset();
    }
}

}  // namespace engine::scene3d
