#pragma once

#include <memory>

#include "engine/core/Color.h"
#include "engine/core/Node.h"
#include "engine/media/Sprite.h"
#include "engine/scene3d/Material.h"

namespace engine::scene3d {

// Draws a sprite in its node's XY plane (facing -Z, sized by the sprite's
// pixels per unit, placed by its pivot), alpha-blended after the opaque
// geometry, lower sorting orders first. Unlit unless its material is lit.
// A masked sprite shows only where the scene's sprite masks cover it, or
// only where they do not.
class SpriteRenderer : public Component {
public:
    enum class MaskInteraction { None, VisibleInsideMask, VisibleOutsideMask };

    const std::shared_ptr<Sprite>& sprite() const { return _sprite; }
    void SetSprite(std::shared_ptr<Sprite> sprite);
    const Color& color() const { return _color; }
    void SetColor(const Color& color);
    int sortingOrder() const { return _sortingOrder; }
    void SetSortingOrder(int order);
    bool flipX() const { return _flipX; }
    bool flipY() const { return _flipY; }
    void SetFlip(bool flipX, bool flipY);
    MaskInteraction maskInteraction() const { return _maskInteraction; }
    void SetMaskInteraction(MaskInteraction interaction);
    const std::shared_ptr<Material>& material() const { return _material; }
    void SetMaterial(std::shared_ptr<Material> material);
    bool lit() const { return _material && _material->lit(); }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    std::shared_ptr<Sprite> _sprite;
    Color _color = Color::White();
    int _sortingOrder = 0;
    bool _flipX = false;
    bool _flipY = false;
    MaskInteraction _maskInteraction = MaskInteraction::None;
    std::shared_ptr<Material> _material;
};

}  // namespace engine::scene3d
