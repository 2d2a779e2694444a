#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

// Vector and rotation helpers in the scene's conventions: +X right, +Y up,
// +Z forward (a left-handed frame), Euler angles in degrees applied about Z,
// then X, then Y.
namespace engine::Math3D {

// Turns current towards target by at most maxRadiansDelta and moves its
// length towards target's by at most maxMagnitudeDelta; a zero vector on
// either side only changes the length.
glm::vec3 RotateTowards(glm::vec3 current, glm::vec3 target, float maxRadiansDelta, float maxMagnitudeDelta);

// The rotation whose forward (+Z) is forward and whose up (+Y) is as near
// to up as forward allows; no rotation for a zero forward.
glm::quat LookRotation(glm::vec3 forward, glm::vec3 up = {0.0f, 1.0f, 0.0f});

glm::quat FromEulerDegrees(glm::vec3 degrees);
// Each angle in [0, 360).
glm::vec3 ToEulerDegrees(const glm::quat& rotation);

}  // namespace engine::Math3D
