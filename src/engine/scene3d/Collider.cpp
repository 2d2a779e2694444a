/*
 * Carries a world ray into the node's space, lets the shape's IntersectLocal find the entry there,
 * and turns the result back into a world hit. Switching a collider on or off moves the change
 * counter.
 */
#include "engine/scene3d/Collider.h"

#include <cmath>

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

#include "engine/core/ChangeCounter.h"

namespace engine::scene3d {

Node& RaycastHit::node() const { return collider->node(); }

void Collider::OnEnable() { ChangeCounter::Bump(); }
void Collider::OnDisable() { ChangeCounter::Bump(); }

std::optional<RaycastHit> Collider::Raycast(const Ray& ray, float maxDistance) const {
    const glm::mat4& toWorld = node().transform().localToWorldMatrix();
    glm::mat4 toLocal = glm::inverse(toWorld);
    glm::vec3 origin = glm::vec3(toLocal * glm::vec4(ray.origin, 1.0f));
    // Not normalised, so that t keeps its meaning: under a scale of 2 this has length 0.5, and t =
    // 4 covers 2 local units but 4 world units.
    glm::vec3 direction = glm::vec3(toLocal * glm::vec4(ray.direction, 0.0f));
    auto local = IntersectLocal(origin, direction);
    // The local parameter is the world distance, as the world direction has unit length.
    if (!local || local->t < 0.0f || local->t > maxDistance) {
        return std::nullopt;
    }
    // Normals need the inverse transpose of toWorld to stay perpendicular under uneven scale;
    // toLocal is already the inverse.
    glm::vec3 normal = glm::normalize(glm::transpose(glm::mat3(toLocal)) * local->normal);
    return RaycastHit{ray.GetPoint(local->t), normal, local->t, const_cast<Collider*>(this)};
}

std::optional<Collider::LocalHit> Collider::IntersectSphere(glm::vec3 origin, glm::vec3 direction,
                                                            glm::vec3 center, float radius) {
    glm::vec3 offset = origin - center;
    float a = glm::dot(direction, direction);
    float b = glm::dot(offset, direction);
    float c = glm::dot(offset, offset) - radius * radius;
    float discriminant = b * b - a * c;
    // c <= 0 means the ray starts inside or on the sphere.
    if (c <= 0.0f || discriminant < 0.0f || a == 0.0f) {
        return std::nullopt;
    }
    // The smaller root is the entry: from 3 units away towards a sphere of radius 1, a = 1, b = -3
    // and c = 8 give t = 2.
    float t = (-b - std::sqrt(discriminant)) / a;
    if (t < 0.0f) {
        return std::nullopt;
    }
    return LocalHit{t, (offset + direction * t) / radius};
}

}  // namespace engine::scene3d
