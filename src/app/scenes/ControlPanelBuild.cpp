/*
 * Builds the bench's control panel as a tree of UI nodes and wires it to its controller.
 * BuildControlPanel makes the root first, then runs one builder per group; each adds its nodes
 * under the root and stores what the controller needs in the fields of
 * ObservatoryUIPanelController. The groups the experiment guide refers to also get a tag and come
 * back as nodes, to be gathered in the returned ControlPanel. Click handlers are not attached
 * here: the builders only create nodes, components and references. Node names such as "Slider" or
 * "Text" repeat between groups, so a lookup by name has to start from the right group.
 */
#include "app/scenes/ControlPanelBuild.h"

#include <array>
#include <string>

#include "app/laboratory/KnobOperationController.h"
#include "app/laboratory/ObservatoryUIPanelController.h"
#include "app/laboratory/OperatableGroupController.h"
#include "app/laboratory/PanelControl.h"
#include "app/laboratory/PlatformOperationController.h"
#include "app/laboratory/ScaleStateController.h"
#include "app/scenes/ExperimentGuideLayer.h"
#include "app/scenes/UIBuild.h"
#include "app/widgets/UINodeUtils.h"
#include "engine/ui/RectTransform.h"

namespace ktplox::scenes {
namespace {

using engine::Node;
namespace ui = engine::ui;

// Offsets in the builders count from the parent's centre, so x runs from -540 to 540 and y from
// -380 to 380 inside the panel.
constexpr glm::vec2 PANEL_SIZE{1080, 760};
constexpr glm::vec2 SLIDER_SIZE{360, 44};
constexpr glm::vec2 BUTTON_SIZE{130, 130};
constexpr glm::vec2 ARROW_SIZE{80, 80};
constexpr ui::Color BUTTON_BACK = rgb(0.12f, 0.45f, 0.36f);

// The slider values of the reset state, so the panel looks reset before the room resets it.
constexpr float RESET_FOCUS = 80.0f / KnobOperationController::MAX_ANGLE;
constexpr float RESET_LIGHT = 0.9f;

std::shared_ptr<engine::Sprite> LabPicture(const std::string& name) {
    return UINodeUtils::LoadSpriteFromResource("laboratory/" + name + ".png");
}

ui::Text* AddLabel(const std::string& name, Node* parent, const std::string& text, int fontSize, glm::vec2 size,
                   glm::vec2 position) {
    return AddText(name, parent, text, fontSize, size, position, PAGE_INK);
}

// The texts start empty. The two name texts are handed over as fields, but "SpecimenName" and
// "SpecimenDesc" are not: only their group is, so they are reached through it by node name and
// renaming them needs care.
void BuildExperimentTexts(Node* root, ObservatoryUIPanelController& panel) {
    panel.experimentNameText = AddLabel("ExperimentNameText", root, "", 44, {520, 60}, {-260, 340});
    panel.detailNameText = AddLabel("DetailNameText", root, "", 36, {440, 60}, {290, 340});
    Node* desc = AddRect("ExperimentDescGroup", root, {1040, 70}, {0, 275});
    AddLabel("SpecimenName", desc, "", 36, {300, 60}, {-360, 0});
    ui::Text* description = AddLabel("SpecimenDesc", desc, "", 28, {700, 60}, {150, 0});
    description->alignment = ui::TextAnchor::MiddleLeft;
    panel.experimentDescGroup = desc;
}

Node* BuildSliders(Node* root, ObservatoryUIPanelController& panel) {
    // The name becomes the row's node name and the value the slider's starting position. The
    // slider itself is called "Slider" in each row, so only the row's name tells them apart.
    struct Row {
        const char* name;
        const char* label;
        float value;
    };
    constexpr std::array<Row, 5> ROWS{{{"FineFocusingScrew", "细准焦螺旋", RESET_FOCUS},
                                       {"CoarseFocusingScrew", "粗准焦螺旋", RESET_FOCUS},
                                       {"PlatformHorizontal", "左右移动", 0.5f},
                                       {"PlatformVertical", "前后移动", 0.5f},
                                       {"Light", "亮度", RESET_LIGHT}}};
    Node* group = AddRect("ControlGroup", root, {560, 400}, {-250, 40});
    group->SetTag(GUIDE_SLIDERS_TAG);
    // Rows are centred at 160, 80, 0, -80 and -160. At 76 high and 80 apart they leave gaps of 4,
    // and the outer edges at 198 and -198 stay within the group's height of 400. A sixth row would
    // need a taller group or a smaller step.
    float y = 160;
    for (const Row& row : ROWS) {
        Node* line = AddRect(row.name, group, {560, 76}, {0, y});
        AddLabel("Text", line, row.label, 30, {180, 76}, {-180, 0});
        AddSlider("Slider", line, SLIDER_SIZE, {90, 0}, row.value);
        y -= 80;
    }
    panel.controlGroup = group;
    return group;
}

void BuildReadouts(Node* root, ObservatoryUIPanelController& panel) {
    struct Readout {
        const char* name;
        const char* label;
        const char* value;
    };
    constexpr std::array<Readout, 3> READOUTS{
        {{"FocusGroup", "焦距", "71"}, {"ScaleGroup", "倍数", "10X"}, {"PositionGroup", "位置", "X:145 Y:30"}}};
    Node* group = AddRect("ControlNumGroup", root, {560, 90}, {-250, -215});
    // Cells are centred at -190, 0 and 190. With a width of 180 they leave gaps of 10 and run from
    // -280 to 280, exactly the group's 560, so one more cell does not fit without new sizes.
    float x = -190;
    for (const Readout& readout : READOUTS) {
        Node* cell = AddRect(readout.name, group, {180, 90}, {x, 0});
        AddLabel("Title", cell, readout.label, 26, {180, 36}, {0, 25});
        // The value sits one level deeper than the title, at "Num/Text", because "Num" carries the
        // field's background.
        Node* num = AddRect("Num", cell, {180, 50}, {0, -20});
        AddImage(*num, PAGE_FIELD);
        AddLabel("Text", num, readout.value, 30, {180, 50}, {0, 0});
        x += 190;
    }
    panel.controlNumGroup = group;
}

ui::Button* BuildScaleButton(Node* group, const char* name, const char* label, float x) {
    ui::Button* button = AddButton(name, group, label, {220, 70}, {x, 0}, BUTTON_BACK);
    // The bar spans y -44 to -36, just below the button's lower edge at -35. It ignores touches,
    // so it can't take one from the button or from what lies near it. Both buttons get a visible
    // bar here; which one counts as selected is not decided by this builder.
    Node* mark = AddRect("SelectedTag", &button->node(), {220, 8}, {0, -40});
    AddImage(*mark, rgb(1.0f, 0.8f, 0.2f))->raycastTarget = false;
    button->node().AddComponent<ScaleStateController>();
    return button;
}

// Only the group is handed to the panel, not the two buttons, so code that needs one of them goes
// through the group.
Node* BuildScaleSwitch(Node* root, ObservatoryUIPanelController& panel) {
    Node* group = AddRect("ScaleSwitch", root, {560, 90}, {-250, -320});
    group->SetTag(GUIDE_SCALE_TAG);
    BuildScaleButton(group, "Scale10X", "10X", -140);
    BuildScaleButton(group, "Scale40X", "40X", 140);
    panel.scaleGroup = group;
    return group;
}

// Serves both the focus and the light dial, which differ only in name, title and place. The
// controller receives the graduation's node rather than its image component, and the angle text
// starts empty.
KnobOperationController* BuildDial(Node* root, const std::string& name, const std::string& label, glm::vec2 at) {
    Node* dial = AddRect(name, root, {140, 150}, at);
    auto* knob = dial->AddComponent<KnobOperationController>();
    ui::Image* graduation = AddPicture("Graduation", dial, "laboratory/graduation.png", {100, 100}, {0, 10});
    knob->knobScaleImage = &graduation->node();
    knob->scaleText = AddLabel("AngleText", dial, "", 26, {140, 30}, {0, -55});
    AddLabel("Title", dial, label, 22, {140, 26}, {0, 68});
    return knob;
}

PlatformOperationController* BuildStageIndicator(Node* root) {
    Node* indicator = AddRect("PlatformIndicator", root, {180, 120}, {430, -320});
    auto* controller = indicator->AddComponent<PlatformOperationController>();
    Node* horizontal = AddRect("Horizontal", indicator, {140, 20}, {-15, -45});
    AddImage(*horizontal, PAGE_FIELD);
    Node* horizontalArrow = AddRect("Arrow", horizontal, {16, 20});
    AddImage(*horizontalArrow, PAGE_GREEN);
    // The arrow is anchored to the left end of its track, so an anchored x of 0 is the far left
    // and 140 the far right, whatever the track's own place in the indicator.
    auto& horizontalRect = ui::RectTransform::Of(*horizontalArrow);
    horizontalRect.anchorMin = horizontalRect.anchorMax = {0.0f, 0.5f};
    Node* vertical = AddRect("Vertical", indicator, {20, 100}, {75, 10});
    AddImage(*vertical, PAGE_FIELD);
    Node* verticalArrow = AddRect("Arrow", vertical, {20, 16});
    AddImage(*verticalArrow, PAGE_GREEN);
    // Here the anchor is the top end of the track, so the arrow moves down with negative y, from 0
    // to -100. Code that moves the two arrows has to keep to these different origins.
    auto& verticalRect = ui::RectTransform::Of(*verticalArrow);
    verticalRect.anchorMin = verticalRect.anchorMax = {0.5f, 1.0f};
    return controller;
}

// A group's name button and its halo under the buttons.
OperatableGroupController* BuildControlGroup(Node* group, const std::string& name, glm::vec2 nameAt) {
    // The group must already have its size, because the halo copies the group's sizeDelta. The
    // halo is added before the name button and before the controls that the callers add
    // afterwards, which keeps it behind them.
    auto* controller = group->AddComponent<OperatableGroupController>();
    controller->normalHaloImage = LabPicture("halo");
    controller->pressedHaloImage = LabPicture("halo-pressed");
    // The picture's own sprite is replaced by the one kept in the controller, so the image starts
    // out showing the very object that normalHaloImage refers to.
    AddPicture("Halo", group, "laboratory/halo.png", ui::RectTransform::Of(*group).sizeDelta)->sprite =
        controller->normalHaloImage;
    controller->nameButton = AddButton("NameButton", group, name, {150, 50}, nameAt, BUTTON_BACK);
    return controller;
}

// A hold button with its picture in "Image" turned by degrees, and its label in "Text".
PanelControl* BuildPanelControl(Node* group, OperatableGroupController* controller, const std::string& name,
                                const std::string& picture, glm::vec2 size, glm::vec2 at, float degrees,
                                bool mirrored) {
    // The node itself carries a fully clear image that covers the button's area, while the visible
    // picture is a child. Turning or mirroring therefore affects only the picture, not the
    // control's area or its label.
    Node* node = AddRect(name, group, size, at);
    AddImage(*node, ui::Color::Clear());
    auto* control = node->AddComponent<PanelControl>();
    control->enableImage = LabPicture(picture);
    // Pressed and enabled share one sprite; only the disabled state has its own, found by the
    // suffix "-off". For "turn" that is "laboratory/turn-off.png", so a new picture name needs
    // both files.
    control->pressImage = control->enableImage;
    control->disableImage = LabPicture(picture + "-off");
    control->operatableGroupController = controller;
    Node& image = AddPicture("Image", node, "laboratory/" + picture + ".png", size)->node();
    // Positive degrees turn counter-clockwise. The one arrow picture points up at 0, left at 90,
    // down at 180 and right at -90.
    image.transform().SetLocalEulerAngles({0.0f, 0.0f, degrees});
    // A negative x scale flips the picture, so the single "turn" picture serves both directions.
    if (mirrored) {
        image.transform().SetLocalScale({-1.0f, 1.0f, 1.0f});
    }
    // The label's centre lies 20 below the lower edge: at y -85 for the 130-high turn buttons and
    // at -60 for the 80-high arrows. It is created empty and hidden.
    AddLabel("Text", node, "", 26, {200, 36}, {0, -size.y / 2 - 20})->node().SetActive(false);
    return control;
}

// Besides filling the panel's two fields, this records the buttons' nodes in built.knobButtons.
// That has to come after both controls exist, since the nodes are taken from the fields.
Node* BuildTurnGroup(Node* root, ObservatoryUIPanelController& panel, ControlPanel& built) {
    Node* group = AddRect("TurnGroup", root, {440, 220}, {290, 180});
    group->SetTag(GUIDE_KNOB_TAG);
    OperatableGroupController* controller = BuildControlGroup(group, "旋钮", {0, 80});
    panel.clockwiseControl =
        BuildPanelControl(group, controller, "ClockwiseControl", "turn", BUTTON_SIZE, {-100, -25}, 0, false);
    panel.couterClockwiseControl =
        BuildPanelControl(group, controller, "CouterClockwiseControl", "turn", BUTTON_SIZE, {100, -25}, 0, true);
    built.knobButtons = {&panel.clockwiseControl->node(), &panel.couterClockwiseControl->node()};
    return group;
}

// The four arrows share one OperatableGroupController, and each stands 85 from the group's centre
// in the direction it is named for.
Node* BuildArrowGroup(Node* root, ObservatoryUIPanelController& panel) {
    Node* group = AddRect("ArrowGroup", root, {280, 280}, {170, -110});
    group->SetTag(GUIDE_STAGE_TAG);
    OperatableGroupController* controller = BuildControlGroup(group, "载物台", {-80, 115});
    panel.moveTopControl = BuildPanelControl(group, controller, "MoveTopControl", "arrow", ARROW_SIZE, {0, 85}, 0, false);
    panel.moveBottomControl =
        BuildPanelControl(group, controller, "MoveBottomControl", "arrow", ARROW_SIZE, {0, -85}, 180, false);
    panel.moveLeftControl =
        BuildPanelControl(group, controller, "MoveLeftControl", "arrow", ARROW_SIZE, {-85, 0}, 90, false);
    panel.moveRightControl =
        BuildPanelControl(group, controller, "MoveRightControl", "arrow", ARROW_SIZE, {85, 0}, -90, false);
    return group;
}

void BuildCaptureGuide(Node* root, ObservatoryUIPanelController& panel) {
    // At y 430 the hint lies above the panel: its lower edge is at 390, the panel's upper edge at
    // 380. It is a child all the same, so it moves and hides with the panel.
    Node* hint = AddRect("CaptureGuide", root, {520, 80}, {0, 430});
    AddImage(*hint, rgb(1.0f, 0.97f, 0.8f));
    AddLabel("Text", hint, "对好焦了，点拍照保存吧", 34, {520, 80}, {0, 0});
    hint->SetActive(false);
    panel.captureGuideGroup = hint;
}

}  // namespace

// The panel controller is filled in place, while the result holds only what the guide's layer
// needs plus the root. The pointers in both refer to nodes owned by the scene's tree, so they are
// of use only while this panel exists.
ControlPanel BuildControlPanel(Node& canvas, ObservatoryUIPanelController& panel) {
    ControlPanel built;
    Node* root = AddRect("ControlPanel", &canvas, PANEL_SIZE);
    auto& rect = ui::RectTransform::Of(*root);
    // Anchor and pivot at the bottom middle put the panel's lower edge on the canvas's lower edge,
    // centred, on screens of any height.
    rect.anchorMin = rect.anchorMax = rect.pivot = {0.5f, 0.0f};
    AddImage(*root, PAGE_PAPER);
    built.root = root;

    BuildExperimentTexts(root, panel);
    Node* sliders = BuildSliders(root, panel);
    BuildReadouts(root, panel);
    Node* scale = BuildScaleSwitch(root, panel);
    panel.knobOperationController = BuildDial(root, "KnobDial", "焦距旋钮", {430, -20});
    panel.lightOperationController = BuildDial(root, "LightDial", "亮度旋钮", {430, -180});
    panel.platformOperationController = BuildStageIndicator(root);
    Node* turn = BuildTurnGroup(root, panel, built);
    Node* arrows = BuildArrowGroup(root, panel);
    BuildCaptureGuide(root, panel);
    // The order follows the guide's steps, knob, sliders, stage and scale, and not the order in
    // which the groups were built.
    built.guideTargets = {turn, sliders, arrows, scale};
    return built;
}

}  // namespace ktplox::scenes
