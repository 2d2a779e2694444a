#pragma once

#include <memory>

#include "engine/core/Node.h"
#include "engine/media/Sprite.h"

namespace engine::scene3d {

// Covers the part of its node's XY plane where its sprite's alpha is above
// the cut-off (placed like a sprite renderer's sprite); masked sprite
// renderers are limited to it. Draws nothing itself.
class SpriteMask : public Component {
public:
    const std::shared_ptr<Sprite>& sprite() const { return _sprite; }
    void SetSprite(std::shared_ptr<Sprite> sprite);
    float alphaCutoff() const { return _alphaCutoff; }
    void SetAlphaCutoff(float cutoff);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    std::shared_ptr<Sprite> _sprite;
    float _alphaCutoff = 0.2f;
};

}  // namespace engine::scene3d
