/*
 * Stores the mask's sprite and cut-off and bumps the change counter on each set, enable and
 * disable, without comparing old and new values.
 */
#include "engine/scene3d/SpriteMask.h"

#include "engine/core/ChangeCounter.h"

namespace engine::scene3d {

void SpriteMask::SetSprite(std::shared_ptr<Sprite> sprite) {
    _sprite = std::move(sprite);
    ChangeCounter::Bump();
}

void SpriteMask::SetAlphaCutoff(float cutoff) {
    _alphaCutoff = cutoff;
    ChangeCounter::Bump();
}

void SpriteMask::OnEnable() { ChangeCounter::Bump(); }
void SpriteMask::OnDisable() { ChangeCounter::Bump(); }

}  // namespace engine::scene3d
