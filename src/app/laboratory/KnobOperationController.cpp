/*
 * Holds a dial's angle and redraws graduation and number through RefreshDial after each change.
 */
#include "app/laboratory/KnobOperationController.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"

namespace ktplox {

void KnobOperationController::Rotate(float deltaAngle) { RotateTo(_angle + deltaAngle); }

void KnobOperationController::RotateTo(float angleValue) {
    // The travel runs downwards from 0: turning by -20 from -300 stops at -315.
    _angle = std::clamp(angleValue, static_cast<float>(-MAX_ANGLE), 0.0f);
    RefreshDial();
}

void KnobOperationController::ResetController(bool resetAngle) {
    if (resetAngle) {
        engine::Log::Info("Reset Knob");
        _angle = INIT_ANGLE;
    }
    RefreshDial();
}

void KnobOperationController::RefreshDial() {
    if (engine::Node* graduation = knobScaleImage.Get()) {
        graduation->transform().SetLocalEulerAngles({0.0f, 0.0f, _angle});
    }
    if (engine::ui::Text* text = scaleText.Get()) {
        // Rounds down rather than towards zero, so -0.5 reads -1.
        text->SetText(std::to_string(static_cast<int>(std::floor(_angle))));
    }
}

}  // namespace ktplox
