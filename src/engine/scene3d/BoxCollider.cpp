/*
 * Finds where a ray first enters the box, and through which face, by keeping the latest entry and
 * the earliest exit over the three axes.
 */
#include "engine/scene3d/BoxCollider.h"

#include <cmath>
#include <limits>

namespace engine::scene3d {

// Slabs: the ray enters the box where it has crossed the last of the three entry planes.
std::optional<Collider::LocalHit> BoxCollider::IntersectLocal(glm::vec3 origin, glm::vec3 direction) const {
    glm::vec3 low = center - size * 0.5f;
    glm::vec3 high = center + size * 0.5f;
    float enter = -std::numeric_limits<float>::infinity();
    float leave = std::numeric_limits<float>::infinity();
    int enterAxis = -1;
    for (int axis = 0; axis < 3; ++axis) {
        // A ray parallel to these two planes never crosses them, so the origin alone decides and
        // the division by 0 is avoided.
        if (direction[axis] == 0.0f) {
            if (origin[axis] < low[axis] || origin[axis] > high[axis]) {
                return std::nullopt;
            }
            continue;
        }
        float t1 = (low[axis] - origin[axis]) / direction[axis];
        float t2 = (high[axis] - origin[axis]) / direction[axis];
        if (t1 > t2) {
            std::swap(t1, t2);
        }
        if (t1 > enter) {
            enter = t1;
            enterAxis = axis;
        }
        leave = std::min(leave, t2);
    }
    // No hit for a zero direction, for slabs not crossed at the same time, or when the origin is
    // inside or past the box, where enter is negative.
    if (enterAxis < 0 || enter > leave || enter < 0.0f) {
        return std::nullopt;
    }
    glm::vec3 normal{0.0f};
    normal[enterAxis] = direction[enterAxis] > 0.0f ? -1.0f : 1.0f;
    return LocalHit{enter, normal};
}

}  // namespace engine::scene3d
