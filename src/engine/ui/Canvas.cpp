#include "engine/ui/Canvas.h"

#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

void Canvas::Awake() { RectTransform::Of(node()); }

void Canvas::LateUpdate() {
    if (isRootCanvas()) {
        LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform::Of(node()));
    }
}

bool Canvas::isRootCanvas() const { return !(node().parent() && node().parent()->GetComponentInParent<Canvas>(true)); }

const Canvas& Canvas::rootCanvas() const {
    const Canvas* root = this;
    for (const Node* up = node().parent(); up; up = up->parent()) {
        if (const auto* canvas = up->GetComponent<Canvas>()) {
            root = canvas;
        }
    }
    return *root;
}

float Canvas::scaleFactor() const { return rootCanvas()._scaleFactor; }

void Canvas::SetScaleFactor(float value) {
    if (value > 0.0f) {
        _scaleFactor = value;
    }
}

}  // namespace engine::ui
