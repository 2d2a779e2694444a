/*
 * Turns the screen size into a canvas scale factor, recomputed on enabling and on every Update; a
 * node without a canvas is skipped.
 */
#include "engine/ui/CanvasScaler.h"

#include <cmath>

#include "engine/core/Screen.h"
#include "engine/ui/Canvas.h"

namespace engine::ui {

void CanvasScaler::Apply() {
    auto* canvas = node().GetComponent<Canvas>();
    if (!canvas) {
        return;
    }
    if (uiScaleMode == ScaleMode::ConstantPixelSize || referenceResolution.x <= 0 || referenceResolution.y <= 0) {
        canvas->SetScaleFactor(scaleFactor);
        return;
    }
    float logWidth = std::log2(static_cast<float>(Screen::Width()) / referenceResolution.x);
    float logHeight = std::log2(static_cast<float>(Screen::Height()) / referenceResolution.y);
    // Blending logarithms keeps opposite ratios balanced: width ratio 2 and height ratio 0.5 at
    // match 0.5 give 2^0 = 1, not 1.25.
    float blended = logWidth + (logHeight - logWidth) * matchWidthOrHeight;
    canvas->SetScaleFactor(std::exp2(blended));
}

}  // namespace engine::ui
