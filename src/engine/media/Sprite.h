#pragma once

#include <memory>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Rect.h"
#include "engine/media/Texture2D.h"

namespace engine {

// A region of a texture as drawn in the UI and the scene: the rect in texture
// pixels (origin at the texture's top-left corner), the pivot relative to the
// rect ((0.5, 0.5) is its centre), how many pixels make one world unit, and
// the border that a sliced image keeps unstretched.
class Sprite {
public:
    static constexpr float DEFAULT_PIXELS_PER_UNIT = 100.0f;

    // Throws std::invalid_argument for a null texture, a rect outside it,
    // pixels per unit not above 0 or a border that is negative or wider or
    // taller than the rect.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, Rect rect,
                                          glm::vec2 pivot = {0.5f, 0.5f},
                                          float pixelsPerUnit = DEFAULT_PIXELS_PER_UNIT,
                                          glm::vec4 border = {0.0f, 0.0f, 0.0f, 0.0f});
    // The whole texture, pivot at the centre, 100 pixels per unit.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture);

    const std::shared_ptr<Texture2D>& Texture() const { return _texture; }
    const Rect& TextureRect() const { return _rect; }
    glm::vec2 Pivot() const { return _pivot; }
    float PixelsPerUnit() const { return _pixelsPerUnit; }
    // Left, bottom, right and top, in texture pixels.
    glm::vec4 Border() const { return _border; }

    // The size in world units: the rect's size divided by pixels per unit.
    glm::vec2 Size() const;

    Sprite(std::shared_ptr<Texture2D> texture, Rect rect, glm::vec2 pivot, float pixelsPerUnit,
           glm::vec4 border = {0.0f, 0.0f, 0.0f, 0.0f});

private:
    std::shared_ptr<Texture2D> _texture;
    Rect _rect;
    glm::vec2 _pivot;
    float _pixelsPerUnit;
    glm::vec4 _border;
};

}  // namespace engine
