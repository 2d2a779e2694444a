#pragma once

#include <vector>

#include "app/laboratory/ExperimentGuideController.h"
#include "engine/core/Node.h"

namespace ktplox::scenes {

// The tags of the texts of the guide's steps. The elements a step lifts
// carry its tag and are listed in ExperimentGuideController::guideStepObjetcs
// by the bench's builder.
inline constexpr const char* GUIDE_WELCOME_TAG = "GuideWelcome";   // nothing to lift
inline constexpr const char* GUIDE_SLICE_TAG = "GuideSlice";       // the slice panel
inline constexpr const char* GUIDE_SPECIMEN_TAG = "GuideSpecimen"; // the switch-specimen button
inline constexpr const char* GUIDE_KNOB_TAG = "GuideKnob";         // the turn-button group
inline constexpr const char* GUIDE_SLIDERS_TAG = "GuideSliders";   // the slider group
inline constexpr const char* GUIDE_STAGE_TAG = "GuideStage";       // the arrow group
inline constexpr const char* GUIDE_SCALE_TAG = "GuideScale";       // the 10X / 40X group, readouts alongside

// The bench's elements the guide's pointers stand at.
struct ExperimentGuideAnchors {
    engine::Node* switchSpecimenButton = nullptr;  // the circle goes round it
    engine::Node* workBenchButton = nullptr;       // the work-bench pointer
    std::vector<engine::Node*> knobButtons;        // a knob pointer at each
};

// The experiment guide's layer on the experiment bench's canvas, built in
// front of what the canvas holds so far: the hint bubble (a tap hides it),
// the hand of the turn hint, the pointers, the circle round the
// switch-specimen button, and "GuideRoot", a dimmed full-screen layer with
// the eight-step "Dialog". Everything is handed to the guide.
void BuildExperimentGuideLayer(engine::Node& canvas, ExperimentGuideController& guide,
                               const ExperimentGuideAnchors& anchors);

}  // namespace ktplox::scenes
