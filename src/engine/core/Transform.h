#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace engine {

class Node;

enum class Space { Self, World };

// A node's placement relative to its parent (position, rotation, scale) and
// the world placement that follows from the node tree. The world matrix is
// cached and recomputed only after this transform, an ancestor's or the
// node's parent changed. Rotations follow Math3D's conventions; world
// rotations ignore the skew a non-uniform parent scale would add.
class Transform {
public:
    explicit Transform(Node& node) : _node(node) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    const glm::vec3& localPosition() const { return _localPosition; }
    const glm::quat& localRotation() const { return _localRotation; }
    const glm::vec3& localScale() const { return _localScale; }
    void SetLocalPosition(const glm::vec3& position);
    void SetLocalRotation(const glm::quat& rotation);
    void SetLocalScale(const glm::vec3& scale);
    glm::vec3 localEulerAngles() const;
    void SetLocalEulerAngles(const glm::vec3& degrees);

    glm::vec3 position() const;
    void SetPosition(const glm::vec3& position);
    glm::quat rotation() const;
    void SetRotation(const glm::quat& rotation);
    glm::vec3 eulerAngles() const;
    void SetEulerAngles(const glm::vec3& degrees);

    // Unit axes of the world rotation.
    glm::vec3 forward() const;
    glm::vec3 right() const;
    glm::vec3 up() const;

    const glm::mat4& localToWorldMatrix() const;
    glm::mat4 worldToLocalMatrix() const;
    glm::vec3 TransformPoint(const glm::vec3& point) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& point) const;
    // Directions are rotated only (no scale).
    glm::vec3 TransformDirection(const glm::vec3& direction) const;
    glm::vec3 InverseTransformDirection(const glm::vec3& direction) const;

    // Turns by Euler degrees about the node's own axes or the world's.
    void Rotate(const glm::vec3& eulerDegrees, Space relativeTo = Space::Self);
    // Turns the node about a world axis through a world point.
    void RotateAround(const glm::vec3& point, const glm::vec3& axis, float degrees);
    // Faces forward towards a world point.
    void LookAt(const glm::vec3& target, const glm::vec3& worldUp = {0.0f, 1.0f, 0.0f});

private:
    friend class Node;

    // What a move to another parent keeps when the node stays where it is.
    struct WorldPose {
        glm::vec3 position;
        glm::quat rotation;
        glm::vec3 scale;
    };
    WorldPose CurrentWorldPose() const;
    void RestoreWorldPose(const WorldPose& pose);
    // The lengths of the world matrix's axes.
    glm::vec3 WorldScale() const;

    const Transform* Parent() const;
    // Marks this world placement and those below it stale and counts a change.
    void Changed();
    void InvalidateWorld();
    void RefreshWorld() const;

    Node& _node;
    glm::vec3 _localPosition{0.0f, 0.0f, 0.0f};
    glm::quat _localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 _localScale{1.0f, 1.0f, 1.0f};
    mutable glm::mat4 _localToWorld{1.0f};
    mutable glm::quat _worldRotation{1.0f, 0.0f, 0.0f, 0.0f};
    // A stale transform's descendants are stale too, since refreshing one
    // refreshes its ancestors first; invalidation stops at a stale node.
    mutable bool _worldStale = true;
};

}  // namespace engine
