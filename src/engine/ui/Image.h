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

    std::shared_ptr<Sprite> sprite;
    std::shared_ptr<Sprite> overrideSprite;
    Type type = Type::Simple;
    float fillAmount = 1.0f;
    bool preserveAspect = false;

    const std::shared_ptr<Sprite>& activeSprite() const { return overrideSprite ? overrideSprite : sprite; }
};

}  // namespace engine::ui
