/*
 * Stores light settings and bumps the change counter after each set, even when the new value
 * equals the old one.
 */
#include "engine/scene3d/Light.h"

#include "engine/core/ChangeCounter.h"

namespace engine::scene3d {
namespace {

Color ambient = Light::DEFAULT_AMBIENT_LIGHT;

}  // namespace

void Light::SetType(Type type) {
    _type = type;
    ChangeCounter::Bump();
}

void Light::SetColor(const Color& color) {
    _color = color;
    ChangeCounter::Bump();
}

void Light::SetIntensity(float intensity) {
    _intensity = intensity;
    ChangeCounter::Bump();
}

void Light::SetRange(float range) {
    _range = range;
    ChangeCounter::Bump();
}

// Returns a copy, so a colour read earlier does not follow a later SetAmbientLight.
Color Light::ambientLight() { return ambient; }

void Light::SetAmbientLight(const Color& color) {
    ambient = color;
    ChangeCounter::Bump();
}

void Light::OnEnable() { ChangeCounter::Bump(); }
void Light::OnDisable() { ChangeCounter::Bump(); }

}  // namespace engine::scene3d
