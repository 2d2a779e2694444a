#pragma once

#include <glm/vec2.hpp>

#include "engine/media/Sprite.h"
#include "engine/media/Texture2D.h"

namespace engine::render {

// What an orthographic camera films when it sees one sprite through one
// circular mask centred in its view, under one light.
struct EyepieceView {
    // Null draws black.
    const Sprite* sprite = nullptr;
    // The sprite's pivot from the camera, in world units (y up).
    glm::vec2 spriteOffset{0.0f, 0.0f};
    // 2 x the orthographic size.
    float viewHeight = 1.0f;
    // The mask circle's diameter in world units.
    float maskDiameter = 0.0f;
    float lightIntensity = 1.0f;
};

// Draws an EyepieceView without the general rasteriser: output pixel (i, j),
// j from the top, sees the world point ((i + 0.5 - W/2) / S, (H/2 - j - 0.5)
// / S) with S = H / viewHeight pixels per unit; the sprite is sampled
// bilinearly there (black outside it), lit by clamp(intensity / 2, 0, 1) and
// covered by clamp(R - d + 0.5, 0, 1), d the pixel centre's distance from the
// view centre and R the mask radius in pixels. Opaque output.
class EyepieceRasterizer {
public:
    static constexpr float FULL_LIGHT_INTENSITY = 2.0f;

    static void Draw(const EyepieceView& view, Texture2D& target);
};

}  // namespace engine::render
