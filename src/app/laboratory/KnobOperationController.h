#pragma once

#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

namespace ktplox {

// The dial of the focus knob or of the light knob: an angle in degrees that
// stays within its travel, shown by turning the graduation and as a number.
// Turning clockwise lowers the angle.
class KnobOperationController : public engine::Component {
public:
    static constexpr int INIT_ANGLE = -80;
    // The dials' full travel; the optics and the report page measure against it.
    static constexpr int MAX_ANGLE = 315;

    // Set in the scene; without them only the angle changes.
    engine::Ref<engine::Node> knobScaleImage;
    engine::Ref<engine::ui::Text> scaleText;

    float CurrentAngle() const { return _angle; }
    // 0 at the start of the travel, 1 at its end.
    float SliderValue() const { return -_angle / MAX_ANGLE; }
    bool ClockwiseEnable() const { return _angle > -MAX_ANGLE; }
    bool CouterClockwiseEnable() const { return _angle < 0.0f; }

    void Rotate(float deltaAngle);
    void RotateTo(float angleValue);
    void ResetController(bool resetAngle);

    static float GetAngleForSliderValue(float value) { return -(value * MAX_ANGLE); }

private:
    void RefreshDial();

    float _angle = INIT_ANGLE;
};

}  // namespace ktplox
