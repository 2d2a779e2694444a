#pragma once

#include <vector>

#include "app/scenes/EyepieceBuild.h"
#include "app/scenes/MicroscopeModelBuild.h"
#include "engine/core/Node.h"
#include "engine/core/Prefab.h"

namespace ktplox {
class ObservatoryRoomController;
}

// The observatory room on the experiment bench: its components and its UI.
namespace ktplox::scenes {

// What the room's UI and the control panel give the experiment guide.
struct GuideTargets {
    // Elements some step of the guide lifts, each tagged with its step's tag.
    std::vector<engine::Node*> stepObjects;
    // The knob pointers stand at these.
    std::vector<engine::Node*> knobButtons;
};

// On the node of the bench (built inactive, after the control panel):
// SpecimenController and ObservatoryRoomController, wired to the rig and the
// model; the panel gets the optics, the model and the nosepiece. On the bench's "Canvas", under its panels and boxes: the title
// "MicroscopeTitle", the slice view beside the microscope, and the buttons
// "拍照", "重置", "复位", "全屏" and "收起" bound to the room. Answers the room;
// its guide targets are the slice panel and the switch-specimen button.
ObservatoryRoomController* BuildObservatoryRoom(engine::Node& bench, const EyepieceRig& rig,
                                                const MicroscopeModel& model, GuideTargets& guideTargets);

// ExperimentGuideController on the bench's node, after the room, and its
// layer in front of everything on the bench's canvas.
void BuildObservatoryGuide(engine::Node& bench, const GuideTargets& guideTargets);

// The full-screen slice page: black, the slice texture in a square
// "SliceImage", "点击任意处返回" below it, a tap anywhere closes it.
engine::Prefab FullscreenModeWindowTemplate();

}  // namespace ktplox::scenes
