/*
 * Stores what a sprite is drawn with and bumps the change counter after each set, enable and
 * disable, whether or not the value differs.
 */
#include "engine/scene3d/SpriteRenderer.h"

#include "engine/core/ChangeCounter.h"

namespace engine::scene3d {

void SpriteRenderer::SetSprite(std::shared_ptr<Sprite> sprite) {
    _sprite = std::move(sprite);
    ChangeCounter::Bump();
}

void SpriteRenderer::SetColor(const Color& color) {
    _color = color;
    ChangeCounter::Bump();
}

void SpriteRenderer::SetSortingOrder(int order) {
    _sortingOrder = order;
    ChangeCounter::Bump();
}

// Takes both flags together, so a change of either must pass the other's current value too.
void SpriteRenderer::SetFlip(bool flipX, bool flipY) {
    _flipX = flipX;
    _flipY = flipY;
    ChangeCounter::Bump();
}

void SpriteRenderer::SetMaskInteraction(MaskInteraction interaction) {
    _maskInteraction = interaction;
    ChangeCounter::Bump();
}

// Null is allowed: lit() then reports false.
void SpriteRenderer::SetMaterial(std::shared_ptr<Material> material) {
    _material = std::move(material);
    ChangeCounter::Bump();
}

void SpriteRenderer::OnEnable() { ChangeCounter::Bump(); }
void SpriteRenderer::OnDisable() { ChangeCounter::Bump(); }

}  // namespace engine::scene3d
