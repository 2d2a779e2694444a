#pragma once

#include <memory>

#include "engine/media/Sprite.h"
#include "engine/ui/Graphic.h"

namespace engine::ui {

// A sprite drawn over the rect (the colour alone without one). A sprite-swap
// transition shows its override sprite in place of the sprite.
class Image : public Graphic {
public:
    enum class Type { Simple, Sliced, Tiled, Filled };
    // Filled images show fillAmount of themselves: from the origin edge
    // (Horizontal: 0 left, 1 right; Vertical: 0 bottom, 1 top) or swept
    // round the centre from the origin side (Radial360: 0 bottom, 1 right,
    // 2 top, 3 left).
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
};

}  // namespace engine::ui
