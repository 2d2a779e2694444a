/*
 * Fetches the node's rect transform on waking, and bumps the change counter only when the tint
 * differs.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/ChangeCounter.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

void Graphic::Awake() { RectTransform::Of(node()); }

void Graphic::SetTint(const Color& tint) {
    if (tint != _tint) {
        _tint = tint;
        ChangeCounter::Bump();
    }
}

}  // namespace engine::ui
