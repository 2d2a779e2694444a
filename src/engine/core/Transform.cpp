/*
 * Keeps a node's local position, rotation and scale, and derives its world matrix and rotation
 * from them on demand. Setters in world space convert to local values through the parent and end
 * in the local setters, which mark the cached world values of the node and its descendants stale.
 * Getters in world space refresh the cache first, which pulls in the ancestors' values as needed.
 */
#include "engine/core/Transform.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>

#include "engine/core/ChangeCounter.h"
#include "engine/core/Math3D.h"
#include "engine/core/Node.h"

namespace engine {

// Setting the value a transform already has is no change, so a clip that
// holds a pose does not make every frame count as changed.
void Transform::SetLocalPosition(const glm::vec3& position) {
    if (position == _localPosition) {
        return;
    }
    _localPosition = position;
    Changed();
}

void Transform::SetLocalRotation(const glm::quat& rotation) {
    // Normalized before comparing, because the stored rotation is normalized too. q and -q turn
    // alike but compare unequal, so a flipped sign still counts as a change.
    glm::quat normalized = glm::normalize(rotation);
    if (normalized == _localRotation) {
        return;
    }
    _localRotation = normalized;
    Changed();
}

void Transform::SetLocalScale(const glm::vec3& scale) {
    if (scale == _localScale) {
        return;
    }
    _localScale = scale;
    Changed();
}

glm::vec3 Transform::localEulerAngles() const { return Math3D::ToEulerDegrees(_localRotation); }

void Transform::SetLocalEulerAngles(const glm::vec3& degrees) { SetLocalRotation(Math3D::FromEulerDegrees(degrees)); }

glm::vec3 Transform::position() const { return glm::vec3(localToWorldMatrix()[3]); }

void Transform::SetPosition(const glm::vec3& position) {
    const Transform* parent = Parent();
    // With an unrotated parent at x = 10 and scale 2, a world x of 14 becomes a local x of 2.
    SetLocalPosition(parent ? parent->InverseTransformPoint(position) : position);
}

glm::quat Transform::rotation() const {
    RefreshWorld();
    return _worldRotation;
}

void Transform::SetRotation(const glm::quat& rotation) {
    const Transform* parent = Parent();
    // World rotation is parent * local, so the parent's inverse goes on the left. Under a parent
    // turned 30 degrees about y, a wanted 90 about y is stored as 60.
    SetLocalRotation(parent ? glm::inverse(parent->rotation()) * rotation : rotation);
}

Transform::WorldPose Transform::CurrentWorldPose() const { return {position(), rotation(), WorldScale()}; }

void Transform::RestoreWorldPose(const WorldPose& pose) {
    const Transform* parent = Parent();
    glm::vec3 parentScale = parent ? parent->WorldScale() : glm::vec3(1.0f);
    // A parent squashed flat in an axis leaves the node's own scale in it alone.
    glm::vec3 scale = _localScale;
    for (int axis = 0; axis < 3; ++axis) {
        if (parentScale[axis] != 0.0f) {
            // A world scale of 6 under a parent scale of 2 gives a local scale of 3.
            scale[axis] = pose.scale[axis] / parentScale[axis];
        }
    }
    SetLocalScale(scale);
    SetRotation(pose.rotation);
    SetPosition(pose.position);
}

// Measures the matrix's basis columns, so components are zero or more whatever the sign of the
// local scale.
glm::vec3 Transform::WorldScale() const {
    const glm::mat4& world = localToWorldMatrix();
    return {glm::length(glm::vec3(world[0])), glm::length(glm::vec3(world[1])), glm::length(glm::vec3(world[2]))};
}

glm::vec3 Transform::eulerAngles() const { return Math3D::ToEulerDegrees(rotation()); }

void Transform::SetEulerAngles(const glm::vec3& degrees) { SetRotation(Math3D::FromEulerDegrees(degrees)); }

glm::vec3 Transform::forward() const { return rotation() * glm::vec3(0.0f, 0.0f, 1.0f); }
glm::vec3 Transform::right() const { return rotation() * glm::vec3(1.0f, 0.0f, 0.0f); }
glm::vec3 Transform::up() const { return rotation() * glm::vec3(0.0f, 1.0f, 0.0f); }

// Returns a reference to the cache, whose contents change at the next refresh after a change; copy
// the matrix to keep a pose.
const glm::mat4& Transform::localToWorldMatrix() const {
    RefreshWorld();
    return _localToWorld;
}

glm::mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

glm::vec3 Transform::TransformPoint(const glm::vec3& point) const {
    return glm::vec3(localToWorldMatrix() * glm::vec4(point, 1.0f));
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& point) const {
    return glm::vec3(worldToLocalMatrix() * glm::vec4(point, 1.0f));
}

// Uses the rotation alone, so unlike TransformPoint it ignores position and scale and keeps the
// direction's length.
glm::vec3 Transform::TransformDirection(const glm::vec3& direction) const { return rotation() * direction; }

glm::vec3 Transform::InverseTransformDirection(const glm::vec3& direction) const {
    return glm::inverse(rotation()) * direction;
}

void Transform::Rotate(const glm::vec3& eulerDegrees, Space relativeTo) {
    glm::quat turn = Math3D::FromEulerDegrees(eulerDegrees);
    if (relativeTo == Space::Self) {
        // Multiplying on the right turns about the node's own axes; on the left, as below, about
        // the world's.
        SetLocalRotation(_localRotation * turn);
    } else {
        SetRotation(turn * rotation());
    }
}

// The axis may have any length but zero. Position and rotation get the same turn: 90 degrees about
// y around (1, 0, 0) takes a node at (2, 0, 0) to (1, 0, -1).
void Transform::RotateAround(const glm::vec3& point, const glm::vec3& axis, float degrees) {
    glm::quat turn = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
    SetPosition(point + turn * (position() - point));
    SetRotation(turn * rotation());
}

void Transform::LookAt(const glm::vec3& target, const glm::vec3& worldUp) {
    SetRotation(Math3D::LookRotation(target - position(), worldUp));
}

const Transform* Transform::Parent() const {
    Node* parent = _node.parent();
    return parent ? &parent->transform() : nullptr;
}

// Bumps the counter here rather than in InvalidateWorld, so one change counts once however many
// descendants it reaches.
void Transform::Changed() {
    InvalidateWorld();
    ChangeCounter::Bump();
}

void Transform::InvalidateWorld() {
    // Relies on everything below a stale node being stale already. RefreshWorld keeps this true by
    // refreshing the parent before it clears a child's flag.
    if (_worldStale) {
        return;
    }
    _worldStale = true;
    for (std::size_t i = 0; i < _node.childCount(); ++i) {
        _node.GetChild(i)->transform().InvalidateWorld();
    }
}

void Transform::RefreshWorld() const {
    if (!_worldStale) {
        return;
    }
    // Applied right to left: scale, then rotation, then translation.
    glm::mat4 local = glm::translate(glm::mat4(1.0f), _localPosition) * glm::mat4_cast(_localRotation) *
                      glm::scale(glm::mat4(1.0f), _localScale);
    const Transform* parent = Parent();
    _localToWorld = parent ? parent->localToWorldMatrix() * local : local;
    // Multiplied up separately because the matrix mixes scale into its axes and would not give the
    // rotation back directly.
    _worldRotation = parent ? parent->rotation() * _localRotation : _localRotation;
    _worldStale = false;
}

}  // namespace engine
