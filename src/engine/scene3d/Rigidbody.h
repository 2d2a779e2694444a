#pragma once

#include <optional>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Node.h"

namespace engine::scene3d {

// A kinematic body: moves asked of it take effect at the next fixed step,
// the last request before a step winning; until then position() and
// rotation() still read where the body is.
class Rigidbody : public Component {
public:
    glm::vec3 position() const { return node().transform().position(); }
    glm::quat rotation() const { return node().transform().rotation(); }

    // World position and rotation for the next fixed step.
    void MovePosition(const glm::vec3& position) { _pendingPosition = position; }
    void MoveRotation(const glm::quat& rotation) { _pendingRotation = rotation; }

protected:
    void FixedUpdate() override;

private:
    std::optional<glm::vec3> _pendingPosition;
    std::optional<glm::quat> _pendingRotation;
};

}  // namespace engine::scene3d
