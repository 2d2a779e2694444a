#pragma once

#include <memory>

#include <glm/vec2.hpp>

#include "engine/media/Sprite.h"
#include "engine/ui/Graphic.h"

namespace engine::ui {

// A sprite drawn over the rect (the colour alone without one). A sprite-swap
// transition shows its override sprite in place of the sprite. Simple
// stretches the sprite over the rect; Sliced keeps the sprite's border at
// the rect's edges and stretches the middle; Tiled repeats it; Filled shows
// the part fillAmount (0 to 1) gives: from the left (origin 0) or right
// (1), from the bottom (0) or top (1), or swept round the centre starting at
// the bottom (0), right (1), top (2) or left (3), clockwise or not.
class Image : public Graphic {
public:
    enum class Type { Simple, Sliced, Tiled, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };

    std::shared_ptr<Sprite> sprite;
    std::shared_ptr<Sprite> overrideSprite;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    float fillAmount = 1.0f;
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;

    const std::shared_ptr<Sprite>& activeSprite() const { return overrideSprite ? overrideSprite : sprite; }

    // What layout asks for the image (zero without a sprite): at least the
    // border of a sliced or tiled sprite, preferably the sprite's pixel size.
    glm::vec2 minSize() const;
    glm::vec2 preferredSize() const;
};

}  // namespace engine::ui
