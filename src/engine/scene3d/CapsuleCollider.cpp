/*
 * Finds where a ray enters a capsule, seen as a core segment with a round side and a sphere at
 * each end. A start inside gives no hit; otherwise the side and both spheres each offer an entry,
 * and the one with the smallest t wins.
 */
#include "engine/scene3d/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

namespace engine::scene3d {

std::optional<Collider::LocalHit> CapsuleCollider::IntersectLocal(glm::vec3 origin, glm::vec3 rayDirection) const {
    glm::vec3 axis{0.0f};
    axis[static_cast<int>(direction)] = 1.0f;
    // Half the core segment: height 2 and radius 0.5 leave 0.5. Clamping at 0 turns a height below
    // twice the radius into a sphere.
    float halfSegment = std::max(height * 0.5f - radius, 0.0f);
    glm::vec3 bottom = center - axis * halfSegment;
    glm::vec3 top = center + axis * halfSegment;

    // Inside when nearer to the core segment than the radius.
    float along = std::clamp(glm::dot(origin - center, axis), -halfSegment, halfSegment);
    if (glm::length(origin - (center + axis * along)) <= radius) {
        return std::nullopt;
    }

    std::optional<LocalHit> nearest;
    auto keep = [&](std::optional<LocalHit> hit) {
        if (hit && (!nearest || hit->t < nearest->t)) {
            nearest = hit;
        }
    };
    // The side: the ray's part across the axis meets a circle of the radius.
    glm::vec3 offset = origin - bottom;
    glm::vec3 offsetAcross = offset - axis * glm::dot(offset, axis);
    glm::vec3 directionAcross = rayDirection - axis * glm::dot(rayDirection, axis);
    float a = glm::dot(directionAcross, directionAcross);
    float b = glm::dot(offsetAcross, directionAcross);
    float c = glm::dot(offsetAcross, offsetAcross) - radius * radius;
    float discriminant = b * b - a * c;
    // A ray parallel to the axis has a = 0 and can enter only through an end.
    if (a > 0.0f && discriminant >= 0.0f) {
        float t = (-b - std::sqrt(discriminant)) / a;
        float alongAxis = glm::dot(offset + rayDirection * t, axis);
        if (t >= 0.0f && alongAxis >= 0.0f && alongAxis <= 2.0f * halfSegment) {
            keep(LocalHit{t, (offsetAcross + directionAcross * t) / radius});
        }
    }
    // Whole spheres will do: before reaching a half buried in the cylinder, a ray from outside has
    // crossed the capsule's surface at a smaller t.
    keep(IntersectSphere(origin, rayDirection, bottom, radius));
    keep(IntersectSphere(origin, rayDirection, top, radius));
    return nearest;
}

}  // namespace engine::scene3d
