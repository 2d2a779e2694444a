#pragma once

#include <glm/vec2.hpp>

#include "engine/core/Node.h"

namespace engine::ui {

// Sets its canvas's scale factor from the screen size: a constant factor,
// or one that scales the reference resolution to the screen, matching the
// width (0), the height (1) or a log-blend of both.
class CanvasScaler : public Component {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

    static constexpr glm::vec2 REFERENCE_RESOLUTION{1080.0f, 1920.0f};

    ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
    glm::vec2 referenceResolution = REFERENCE_RESOLUTION;
    float matchWidthOrHeight = 0.0f;
    float scaleFactor = 1.0f;  // for ConstantPixelSize

    // Computes the factor for the current screen and gives it to the canvas.
    void Apply();

protected:
    void OnEnable() override { Apply(); }
    void Update() override { Apply(); }
};

}  // namespace engine::ui
