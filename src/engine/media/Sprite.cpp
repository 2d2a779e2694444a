/*
 * Builds sprites and checks their geometry against the texture; both Create overloads end in the
 * constructor, so no sprite exists with values that CheckSprite refuses.
 */
#include "engine/media/Sprite.h"

#include <stdexcept>

namespace engine {
namespace {

void CheckSprite(const Texture2D* texture, const Rect& rect, float pixelsPerUnit, glm::vec4 border) {
    if (!texture) {
        throw std::invalid_argument("sprite without a texture");
    }
    // Written as what must hold, so a NaN anywhere fails it.
    bool inside = rect.x >= 0 && rect.y >= 0 && rect.width >= 0 && rect.height >= 0 &&
                  rect.x + rect.width <= static_cast<float>(texture->Width()) &&
                  rect.y + rect.height <= static_cast<float>(texture->Height());
    if (!inside) {
        throw std::invalid_argument("sprite rect outside its texture");
    }
    // Negated rather than written as <= 0, so that NaN is refused too; Size divides by this value.
    if (!(pixelsPerUnit > 0)) {
        throw std::invalid_argument("sprite pixels per unit must be above 0");
    }
    // x and z are the left and right edges and share the width, y and w the bottom and top and
    // share the height: a rect 10 wide takes 4 + 6 but not 5 + 6.
    bool borderFits = border.x >= 0 && border.y >= 0 && border.z >= 0 && border.w >= 0 &&
                      border.x + border.z <= rect.width && border.y + border.w <= rect.height;
    if (!borderFits) {
        throw std::invalid_argument("sprite border outside its rect");
    }
}

}  // namespace

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, Rect rect, glm::vec2 pivot,
                                       float pixelsPerUnit, glm::vec4 border) {
    return std::make_shared<Sprite>(std::move(texture), rect, pivot, pixelsPerUnit, border);
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture) {
    // Tested here as well because the size is read before the constructor gets to check.
    if (!texture) {
        throw std::invalid_argument("sprite without a texture");
    }
    Rect whole{0, 0, static_cast<float>(texture->Width()), static_cast<float>(texture->Height())};
    return Create(std::move(texture), whole);
}

Sprite::Sprite(std::shared_ptr<Texture2D> texture, Rect rect, glm::vec2 pivot, float pixelsPerUnit,
               glm::vec4 border)
    : _texture(std::move(texture)), _rect(rect), _pivot(pivot), _pixelsPerUnit(pixelsPerUnit), _border(border) {
    // Runs on the stored members, as the texture parameter has been moved from by now.
    CheckSprite(_texture.get(), _rect, _pixelsPerUnit, _border);
}

// A 200 x 50 rect at 100 pixels per unit is 2 x 0.5 units.
glm::vec2 Sprite::Size() const { return glm::vec2(_rect.width, _rect.height) / _pixelsPerUnit; }

}  // namespace engine
