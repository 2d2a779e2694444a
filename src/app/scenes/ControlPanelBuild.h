#pragma once

#include <vector>

#include "engine/core/Node.h"

namespace ktplox {
class ObservatoryUIPanelController;
}

// The observatory's control panel on the experiment bench's canvas.
namespace ktplox::scenes {

struct ControlPanel {
    engine::Node* root = nullptr;
    // The groups the experiment guide's steps lift, each carrying its step's
    // tag: the turn buttons, the sliders, the stage arrows, the magnification switch.
    std::vector<engine::Node*> guideTargets;
    // The clockwise and the counter-clockwise button, where the knob hint points.
    std::vector<engine::Node*> knobButtons;
};

// "ControlPanel" under canvas: the experiment texts, "ExperimentDescGroup"
// with "SpecimenName" and "SpecimenDesc", "ControlGroup" with the five
// sliders, "ControlNumGroup" with the three readouts, "ScaleSwitch" with
// "Scale10X" and "Scale40X", the focus and light dials, the stage indicator,
// "TurnGroup" with the two turn buttons, "ArrowGroup" with the four stage
// arrows and the hidden "CaptureGuide". Hands them all to panel; the optics,
// the microscope model and the nosepiece are the room's to set.
ControlPanel BuildControlPanel(engine::Node& canvas, ObservatoryUIPanelController& panel);

}  // namespace ktplox::scenes
