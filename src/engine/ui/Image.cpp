/*
 * Takes the image's layout sizes from its active sprite, and reports zero without one.
 */
#include "engine/ui/Image.h"

namespace engine::ui {

glm::vec2 Image::minSize() const {
    const Sprite* shown = activeSprite().get();
    if (!shown || (type != Type::Sliced && type != Type::Tiled)) {
        return glm::vec2(0.0f);
    }
    // Opposite borders add up: 4 and 6 across give a min width of 10.
    glm::vec4 border = shown->Border();
    return {border.x + border.z, border.y + border.w};
}

glm::vec2 Image::preferredSize() const {
    const Sprite* shown = activeSprite().get();
    if (!shown) {
        return glm::vec2(0.0f);
    }
    const Rect& pixels = shown->TextureRect();
    return {pixels.width, pixels.height};
}

}  // namespace engine::ui
