#pragma once

#include "engine/core/Color.h"
#include "engine/core/Node.h"

namespace engine::scene3d {

// Lights lit surfaces: a directional light shines along its node's forward
// axis everywhere; a point light from its node's position, fading to
// nothing at its range. Lit colour = albedo x (ambient + sum of light colour
// x intensity x max(0, normal . towards light) x fade).
class Light : public Component {
public:
    enum class Type { Directional, Point };

    Type type() const { return _type; }
    void SetType(Type type);
    const Color& color() const { return _color; }
    void SetColor(const Color& color);
    float intensity() const { return _intensity; }
    void SetIntensity(float intensity);
    float range() const { return _range; }
    void SetRange(float range);

    // Ambient light of every lit surface (process-wide; (0.2, 0.2, 0.2) by default).
    static Color ambientLight();
    static void SetAmbientLight(const Color& color);
    static constexpr Color DEFAULT_AMBIENT_LIGHT{0.2f, 0.2f, 0.2f, 1.0f};

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    Type _type = Type::Directional;
    Color _color = Color::White();
    float _intensity = 1.0f;
    float _range = 10.0f;
};

}  // namespace engine::scene3d
