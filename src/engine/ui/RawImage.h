#pragma once

#include <memory>

#include "engine/core/Rect.h"
#include "engine/media/Texture2D.h"
#include "engine/ui/Graphic.h"

namespace engine::ui {

// A texture drawn over the rect; uvRect picks the part of it, in fractions.
class RawImage : public Graphic {
public:
    std::shared_ptr<Texture2D> texture;
    Rect uvRect{0.0f, 0.0f, 1.0f, 1.0f};
};

}  // namespace engine::ui
