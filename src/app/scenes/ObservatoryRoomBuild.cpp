/*
 * Assembles the observatory room on a bench node that already carries its canvas, its shell and
 * the control panel's controller, and wires the eyepiece rig and the microscope model into the
 * controllers there. BuildObservatoryRoom adds the title, slice view and buttons, then hands the
 * optics to the specimen, room and panel controllers. It also appends the room's own elements to
 * the guide targets, so it has to run before BuildObservatoryGuide, which reads that list. The
 * full-screen page is handed to the room as a prefab template.
 */
#include "app/scenes/ObservatoryRoomBuild.h"

#include <array>

#include "app/laboratory/BaseLaboratoryController.h"
#include "app/laboratory/ExperimentGuideController.h"
#include "app/laboratory/EyepieceController.h"
#include "app/laboratory/FullscreenModeController.h"
#include "app/laboratory/MicroscopeController.h"
#include "app/laboratory/ObservatoryRoomController.h"
#include "app/laboratory/ObservatoryUIPanelController.h"
#include "app/laboratory/SlicePostProcessingEffect.h"
#include "app/laboratory/SpecimenController.h"
#include "app/scenes/ExperimentGuideLayer.h"
#include "app/scenes/UIBuild.h"
#include "engine/scene3d/Camera.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"

namespace ktplox::scenes {
namespace {

using engine::Node;
namespace ui = engine::ui;

// The room takes the screen's upper part: the microscope on the left, the
// slice on the right, the buttons below; the control panel lies under them.
constexpr glm::vec2 SLICE_VIEW_SIZE{500, 500};
// Taken about its centre, the 500-unit square here runs from 20 to 520 across and from 50 to 550
// up, clear of the title, whose 80-unit box at 600 starts at 560.
constexpr glm::vec2 SLICE_VIEW_POSITION{270, 300};
constexpr float TITLE_Y = 600;
constexpr float BUTTONS_Y = -130;
constexpr glm::vec2 BUTTON_SIZE{190, 100};
constexpr float FULLSCREEN_SLICE_SIDE = 1000;

struct RoomButton {
    const char* name;
    const char* label;
    void (ObservatoryRoomController::*action)();
};

// Listed from left to right. BuildButtons centres the row for five entries, so adding or removing
// one also means changing its starting x.
constexpr std::array<RoomButton, 5> ROOM_BUTTONS{{
    {"CaptureButton", "拍照", &ObservatoryRoomController::CaptureSliceImage},
    {"ResetParametersButton", "重置", &ObservatoryRoomController::OnResetParametersButtonClick},
    {"ResetMicroscopeButton", "复位", &ObservatoryRoomController::OnResetMicroscopeButtonClick},
    {"FullscreenButton", "全屏", &ObservatoryRoomController::ShowFullscreenMode},
    {"CloseControlPanelButton", "收起", &ObservatoryRoomController::CloseHandControlPanel},
}};

SlicePanel BuildSliceView(Node* roomUI) {
    Node* area = AddRect("SliceArea", roomUI, SLICE_VIEW_SIZE, SLICE_VIEW_POSITION);
    SlicePanel slice = BuildSlicePanel(area, nullptr);
    ui::RectTransform::Of(*slice.panel->Find("SliceRenderTarget")).sizeDelta = SLICE_VIEW_SIZE;
    // Over the empty slice a failed load leaves.
    ui::RectTransform::Of(slice.reloadButton->node()).anchoredPosition = {0, 0};
    return slice;
}

void BuildButtons(Node* roomUI, ObservatoryRoomController* room) {
    Node* row = AddRect("RoomButtons", roomUI, {1080, BUTTON_SIZE.y}, {0, BUTTONS_Y});
    // Buttons of 190 with gaps of 20 step by 210, giving centres at -420, -210, 0, 210 and 420.
    // The outer edges fall at 515, inside the row's half width of 540.
    float x = -2 * (BUTTON_SIZE.x + 20);
    for (const RoomButton& entry : ROOM_BUTTONS) {
        ui::Button* button = AddButton(entry.name, row, entry.label, BUTTON_SIZE, {x, 0}, PAGE_GREEN);
        // The member pointer is copied into the listener, but room is held as a plain pointer, so
        // the component must live as long as the button can be tapped.
        button->onClick.AddPersistentListener([room, action = entry.action] { (room->*action)(); });
        x += BUTTON_SIZE.x + 20;
    }
}

void AddSpecimenController(Node& bench, const EyepieceRig& rig, const SlicePanel& slice) {
    auto* specimen = bench.AddComponent<SpecimenController>();
    specimen->slicePanel = slice.panel;
    specimen->eyepieceCamera = rig.camera;
    specimen->sliceLight = rig.eyepiece->sliceLight;
    specimen->reloadSliceImageButton = slice.reloadButton;
}

void BuildFullscreenPage(Node& root) {
    ui::RectTransform::Of(root).StretchToParent();
    AddImage(root, ui::Color::Black());
    root.AddComponent<ui::Button>();
    auto* page = root.AddComponent<FullscreenModeController>();
    Node* image = AddRect("SliceImage", &root, {FULLSCREEN_SLICE_SIDE, FULLSCREEN_SLICE_SIDE}, {0, 60});
    auto* slice = image->AddComponent<ui::RawImage>();
    // The picture ignores raycasts, so a tap on it is left to the page's full-size button behind
    // it, as on the black border.
    slice->raycastTarget = false;
    page->silceTarget = slice;
    AddText("Hint", &root, "点击任意处返回", 44, {800, 100}, {0, -620}, ui::Color::White());
}

}  // namespace

engine::Prefab FullscreenModeWindowTemplate() { return engine::Prefab("FullscreenModeWindow", BuildFullscreenPage); }

ObservatoryRoomController* BuildObservatoryRoom(Node& bench, const EyepieceRig& rig, const MicroscopeModel& model,
                                                GuideTargets& guideTargets) {
    Node* canvas = bench.Find("Canvas");
    // Created last on the canvas, then moved to the specimen panel's slot. The scene has already
    // moved the control panel there the same way, so the room ends up between the two: over the
    // control panel, under the specimen panel.
    Node* roomUI = AddStretched("ObservatoryRoom", canvas);
    // Under the specimen panel, the pages and the boxes.
    roomUI->SetSiblingIndex(canvas->Find("SpecimenListPanel")->GetSiblingIndex());
    ui::Text* title = AddText("MicroscopeTitle", roomUI, "", 48, {1000, 80}, {0, TITLE_Y}, PAGE_INK);
    SlicePanel slice = BuildSliceView(roomUI);

    AddSpecimenController(bench, rig, slice);
    auto* room = bench.AddComponent<ObservatoryRoomController>();
    room->sliceRenderTaget = slice.panel->Find("SliceRenderTarget");
    room->OperatableCircle = model.circle;
    room->OperatableCircleSelected = model.circleSelected;
    room->microscopeOperatableParts.assign(model.operatableParts.begin(), model.operatableParts.end());
    room->slicePostProcessingEffect = rig.camera->node().GetComponent<SlicePostProcessingEffect>();
    room->microscopeGroup = model.group;
    room->microscopeTitle = title;
    room->fullscreenModeWindowTemplate = FullscreenModeWindowTemplate();
    model.microscope->laboratoryController = bench.GetComponent<BaseLaboratoryController>();
    auto* panel = bench.GetComponent<ObservatoryUIPanelController>();
    panel->eyepieceController = rig.eyepiece;
    panel->microscope = &model.microscope->node();
    panel->nosepieceOperationController = model.nosepiece;
    BuildButtons(roomUI, room);

    Node* switchSpecimen = canvas->Find("SwitchSpecimenButton");
    switchSpecimen->SetTag(GUIDE_SPECIMEN_TAG);
    // Appended after the entries the caller put in from the control panel, which stay in the list.
    guideTargets.stepObjects.push_back(slice.panel);
    guideTargets.stepObjects.push_back(switchSpecimen);
    return room;
}

void BuildObservatoryGuide(Node& bench, const GuideTargets& guideTargets) {
    auto* guide = bench.AddComponent<ExperimentGuideController>();
    guide->guideStepObjetcs.assign(guideTargets.stepObjects.begin(), guideTargets.stepObjects.end());
    Node* canvas = bench.Find("Canvas");
    // These paths follow the node names given by BuildBench and BuildTopBar, so renaming a node
    // there means changing them here.
    ExperimentGuideAnchors anchors{canvas->Find("SwitchSpecimenButton"),
                                   canvas->Find("TopBar/Background/ButtonsGroup/WorkModeButton"),
                                   guideTargets.knobButtons};
    BuildExperimentGuideLayer(*canvas, *guide, anchors);
}

}  // namespace ktplox::scenes
