/*
 * Shows one of two pictures through the node's sprite renderer. Awake must take the renderer's
 * picture before UpdateSpriteState first replaces it, or deselecting could restore the wrong one.
 */
#include "app/laboratory/OperatablePartBox.h"

#include "engine/scene3d/SpriteRenderer.h"

namespace ktplox {

using engine::scene3d::SpriteRenderer;

void OperatablePartBox::Awake() {
    auto* renderer = node().GetComponent<SpriteRenderer>();
    if (!normalSprite && renderer) {
        normalSprite = renderer->sprite();
    }
}

void OperatablePartBox::Start() { UpdateSpriteState(false); }

void OperatablePartBox::UpdateSpriteState(bool selected) {
    if (auto* renderer = node().GetComponent<SpriteRenderer>()) {
        renderer->SetSprite(selected ? selectedSprite : normalSprite);
    }
}

}  // namespace ktplox
