/*
 * Builds and converts rotations with glm for a frame where up cross forward gives right. Lengths
 * below EPSILON count as zero, and near-parallel directions get a substitute axis, so normalising
 * never divides by a vanishing vector there.
 */
#include "engine/core/Math3D.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_access.hpp>
#include <glm/mat3x3.hpp>

namespace engine::Math3D {
namespace {

constexpr float EPSILON = 1e-6f;

float MoveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) {
        return target;
    }
    return current + std::copysign(maxDelta, target - current);
}

// Any unit vector at right angles to direction.
glm::vec3 Perpendicular(glm::vec3 direction) {
    // The helper axis must not be near-parallel to direction, or the cross product would vanish. X
    // serves until direction leans strongly along it, then Y does.
    glm::vec3 other = std::abs(direction.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
    return glm::normalize(glm::cross(direction, other));
}

float Wrap360(float degrees) {
    float wrapped = std::fmod(degrees, 360.0f);
    // fmod keeps the sign, so -90 becomes 270.
    if (wrapped < 0.0f) {
        wrapped += 360.0f;
    }
    // A tiny negative angle plus 360 can round to exactly 360, which must come out as 0.
    return wrapped >= 360.0f ? 0.0f : wrapped;
}

}  // namespace

// Length and direction are stepped separately. From (0,0,2) towards (4,0,0) with 0.5 radians and 1
// unit, the length becomes 3 and the result is about (1.44, 0, 2.63).
glm::vec3 RotateTowards(glm::vec3 current, glm::vec3 target, float maxRadiansDelta, float maxMagnitudeDelta) {
    float currentLength = glm::length(current);
    float targetLength = glm::length(target);
    float length = MoveTowards(currentLength, targetLength, maxMagnitudeDelta);
    if (currentLength < EPSILON || targetLength < EPSILON) {
        glm::vec3 direction = currentLength >= EPSILON ? current / currentLength
                              : targetLength >= EPSILON ? target / targetLength
                                                        : glm::vec3(0.0f);
        return direction * length;
    }
    glm::vec3 from = current / currentLength;
    glm::vec3 to = target / targetLength;
    // Rounding can push the dot product just past 1, where acos would give NaN.
    float angle = std::acos(std::clamp(glm::dot(from, to), -1.0f, 1.0f));
    if (angle <= maxRadiansDelta) {
        return to * length;
    }
    glm::vec3 axis = glm::cross(from, to);
    // Opposite vectors have no unique turning axis, so any perpendicular one is used.
    axis = glm::length(axis) < EPSILON ? Perpendicular(from) : glm::normalize(axis);
    glm::vec3 turned = glm::angleAxis(maxRadiansDelta, axis) * from;
    return glm::normalize(turned) * length;
}

glm::quat LookRotation(glm::vec3 forward, glm::vec3 up) {
    if (glm::length(forward) < EPSILON) {
        return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    }
    glm::vec3 z = glm::normalize(forward);
    glm::vec3 x = glm::cross(up, z);
    // Up is parallel to forward or zero, so it cannot fix the roll; any right-hand direction is
    // taken.
    if (glm::length(x) < EPSILON) {
        x = Perpendicular(z);
    }
    x = glm::normalize(x);
    glm::vec3 y = glm::cross(z, x);
    return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

glm::quat FromEulerDegrees(glm::vec3 degrees) {
    glm::vec3 r = glm::radians(degrees);
    // The rightmost factor acts first: Z, then X, then Y. ToEulerDegrees relies on this order.
    return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
           glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

glm::vec3 ToEulerDegrees(const glm::quat& rotation) {
    glm::mat3 m = glm::mat3_cast(glm::normalize(rotation));
    // m[column][row]; the rotation is Ry * Rx * Rz.
    float sinX = std::clamp(-m[2][1], -1.0f, 1.0f);
    // asin covers only -90 to 90, so X = 120 comes back as the equal rotation X = 60, Y = 180, Z =
    // 180.
    float x = std::asin(sinX);
    float y;
    float z;
    // Near the poles the cosine of X approaches zero, and both atan2 calls below would work on
    // rounding noise.
    if (std::abs(sinX) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Looking straight up or down: Y and Z turn about the same axis, give it all to Y.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    glm::vec3 degrees = glm::degrees(glm::vec3(x, y, z));
    return {Wrap360(degrees.x), Wrap360(degrees.y), Wrap360(degrees.z)};
}

}  // namespace engine::Math3D
