#pragma once

#include <memory>

#include <glm/vec2.hpp>

#include "engine/core/Rect.h"
#include "engine/media/Texture2D.h"

namespace engine {

// A region of a texture as drawn in the UI and the scene: the rect in texture
// pixels (origin at the texture's top-left corner), the pivot relative to the
// rect ((0.5, 0.5) is its centre) and how many pixels make one world unit.
class Sprite {
public:
    static constexpr float DEFAULT_PIXELS_PER_UNIT = 100.0f;

    // Throws std::invalid_argument for a null texture, a rect outside it or
    // pixels per unit not above 0.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, Rect rect,
                                          glm::vec2 pivot = {0.5f, 0.5f},
                                          float pixelsPerUnit = DEFAULT_PIXELS_PER_UNIT);
    // The whole texture, pivot at the centre, 100 pixels per unit.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture);

    const std::shared_ptr<Texture2D>& Texture() const { return _texture; }
    const Rect& TextureRect() const { return _rect; }
    glm::vec2 Pivot() const { return _pivot; }
    float PixelsPerUnit() const { return _pixelsPerUnit; }

    // The size in world units: the rect's size divided by pixels per unit.
    glm::vec2 Size() const;

    Sprite(std::shared_ptr<Texture2D> texture, Rect rect, glm::vec2 pivot, float pixelsPerUnit);

private:
    std::shared_ptr<Texture2D> _texture;
    Rect _rect;
    glm::vec2 _pivot;
    float _pixelsPerUnit;
};

}  // namespace engine
