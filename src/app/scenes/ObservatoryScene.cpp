/*
 * Builds the whole laboratory scene: two placeholder benches, the experiment bench with its 3-D
 * microscope and observatory room, and a switcher node that carries the guided tour. BuildBench
 * makes the frame the benches share (top bar, specimen list, boxes, loading cover) and returns the
 * shell component holding references to it. The experiment bench then adds the control panel, the
 * room and the experiment guide, in that order, because each step uses nodes or guide targets left
 * by the one before. The switcher is wired last, when the benches and the experiment shell it
 * refers to exist.
 */
#include <array>
#include <string>

#include "app/foundation/BaseSceneController.h"
#include "app/laboratory/BaseLaboratoryController.h"
#include "app/laboratory/BenchSwitchController.h"
#include "app/laboratory/GuidePointController.h"
#include "app/laboratory/LaboratoryGuideController.h"
#include "app/laboratory/LaboratoryTopBarController.h"
#include "app/laboratory/ObservatoryUIPanelController.h"
#include "app/laboratory/SpecimenCellController.h"
#include "app/scenes/AccountPages.h"
#include "app/scenes/AppScenes.h"
#include "app/scenes/ControlPanelBuild.h"
#include "app/scenes/EyepieceBuild.h"
#include "app/scenes/MicroscopeModelBuild.h"
#include "app/scenes/ObservatoryRoomBuild.h"
#include "app/scenes/UIBuild.h"
#include "app/scenes/UserCenterPages.h"
#include "app/widgets/MessageBoxController.h"
#include "app/widgets/QuitLabMessageBoxController.h"
#include "app/widgets/WidgetsController.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"

namespace ktplox::scenes {
namespace {

using engine::Node;
namespace ui = engine::ui;

constexpr ui::Color DARK_GREEN = rgb(0.08f, 0.45f, 0.33f);
constexpr ui::Color CELL = rgb(0.9f, 0.93f, 0.92f);
constexpr ui::Color HINT = rgb(1.0f, 0.97f, 0.8f);
// Matches the grid in BuildCell, two columns by three rows. A seventh cell would be placed at y
// -640, outside the 960-unit content area.
constexpr int CELLS_PER_PAGE = 6;

// Anchored to the top edge of its parent, the offset below it.
void AnchorToTop(Node& node, float y) {
    auto& rect = ui::RectTransform::Of(node);
    rect.anchorMin = {0.5f, 1.0f};
    rect.anchorMax = {0.5f, 1.0f};
    rect.pivot = {0.5f, 1.0f};
    // The y axis points up, so a distance below the edge is negated. The specimen button passes
    // 200 and gets -200, which leaves 20 units between it and the 180-unit top bar. The x set
    // earlier is kept.
    rect.anchoredPosition = {rect.anchoredPosition.x, -y};
}

// Adds the bar with its mode and account buttons. No click handlers are attached here and the
// buttons are not stored in the controller's fields, so their node names are the handle left to
// other code; BuildObservatoryGuide finds WorkModeButton that way.
Node* BuildTopBar(Node* canvas, LabType labType) {
    // The width of 0 is added to the span of the anchors. With those set from 0 to 1 below, the
    // bar is as wide as the canvas.
    Node* bar = AddRect("TopBar", canvas, {0, 180});
    auto& rect = ui::RectTransform::Of(*bar);
    rect.anchorMin = {0.0f, 1.0f};
    rect.anchorMax = {1.0f, 1.0f};
    rect.pivot = {0.5f, 1.0f};
    auto* controller = bar->AddComponent<LaboratoryTopBarController>();
    controller->labType = labType;
    controller->accountSettingsPageTemplate = AccountSettingsPageTemplate(SetupUserInfoPageTemplate());
    controller->userCenterPageTemplate = UserCenterPageTemplate();
    Node* background = AddPanel("Background", bar, PAGE_GREEN);
    Node* group = AddStretched("ButtonsGroup", background);
    constexpr std::array<std::pair<const char*, const char*>, 5> BUTTONS{{{"AccoutSettingsButton", "设置"},
                                                                         {"UserCenterButton", "我的"},
                                                                         {"LabModeButton", "实验台"},
                                                                         {"WorkModeButton", "工作台"},
                                                                         {"TeachingModeButton", "讲台"}}};
    // Centres fall at -260, -100, 60, 220 and 380. The first button's left edge is at -335, clear
    // of the back button, which ends at -360. The tour marks for the three benches use x 65, 225
    // and 385, so moving these buttons means moving those marks in GUIDE_POINTS too.
    float x = -260;
    for (const auto& [name, label] : BUTTONS) {
        AddButton(name, group, label, {150, 110}, {x, 0}, DARK_GREEN);
        x += 160;
    }
    AddButton("BackButton", bar, "返回", {160, 110}, {-440, 0}, DARK_GREEN);
    return bar;
}

// Makes one cell of the specimen grid and takes an index from 0 to 5. Its controller receives the
// label, the loading node and the icon node.
SpecimenCellController* BuildCell(Node* parent, int index) {
    // Even indexes go left and odd ones right, and the integer division gives the row. Index 3 is
    // in row 1 and lands at (220, 0); index 4 is in row 2 and lands at (-220, -320).
    const glm::vec2 position{index % 2 == 0 ? -220.0f : 220.0f, 320.0f - 320.0f * static_cast<float>(index / 2)};
    Node* cellNode = AddRect(BaseLaboratoryController::EMPTY_CELL_NAME, parent, {420, 300}, position);
    AddImage(*cellNode, CELL);
    auto* cell = cellNode->AddComponent<SpecimenCellController>();
    cell->nameText = AddText("NameText", cellNode, "", 40, {400, 70}, {0, -110});
    // Takes the same place and size as IconCell below, and both are left active here. The
    // controller gets both nodes, so it can tell them apart without a search.
    Node* loading = AddRect("LoadingCell", cellNode, {180, 180}, {0, 30});
    AddText("Text", loading, "加载中", 36, {180, 180}, {0, 0}, PAGE_GREY);
    cell->loadingCell = loading;
    Node* icon = AddRect("IconCell", cellNode, {180, 180}, {0, 30});
    auto* button = icon->AddComponent<ui::Button>();
    button->targetGraphic = AddImage(*icon, ui::Color::White());
    cell->iconCell = icon;
    Node* mask = AddStretched("SmallIconMask", icon);
    // The image gives the mask its shape and is not drawn itself. It and the picture inside it
    // take no raycasts, so a tap reaches the icon's own image and button.
    AddImage(*mask, ui::Color::White())->raycastTarget = false;
    mask->AddComponent<ui::Mask>()->showMaskGraphic = false;
    AddImage(*AddStretched("SmallIconImage", mask), ui::Color::White())->raycastTarget = false;
    return cell;
}

// Lays out the specimen picker: title and close button on top, the grid of cells in the middle,
// paging buttons at the bottom. The full-area button on the dimmed panel takes taps that miss the
// dialog. The panel is returned active, and BuildBench hides it.
Node* BuildSpecimenListPanel(Node* canvas) {
    Node* panel = AddPanel("SpecimenListPanel", canvas, PAGE_DIM);
    panel->AddComponent<ui::Button>();
    Node* dialog = AddRect("Dialog", panel, {960, 1400});
    AddImage(*dialog, PAGE_PAPER);
    AddText("Title", dialog, "选择标本", 56, {700, 120}, {0, 620});
    AddButton("CloseButton", dialog, "关闭", {160, 90}, {370, 620}, PAGE_GREY);
    Node* content = AddRect("ContentRoot", dialog, {900, 960}, {0, 40});
    for (int i = 0; i < CELLS_PER_PAGE; ++i) {
        BuildCell(content, i);
    }
    Node* buttons = AddRect("ButtonGroup", dialog, {900, 120}, {0, -590});
    AddButton("PreButton", buttons, "上一页", {300, 110}, {-200, 0}, PAGE_GREEN);
    AddButton("NextButton", buttons, "下一页", {300, 110}, {200, 0}, PAGE_GREEN);
    return panel;
}

// The parts both boxes share: the dimmed full-area button and the dialog
// with its title, message and two answers.
Node* BuildAlertBox(const std::string& name, Node* canvas, const std::string& title, const std::string& message,
                    const std::string& positive, const std::string& negative) {
    Node* box = AddPanel(name, canvas, PAGE_DIM);
    box->AddComponent<ui::Button>();
    // BuildQuitLabMessageBox looks this node up by name to add its close button, so the name must
    // stay the same in both places.
    Node* dialog = AddRect("AlertDialog", box, {860, 560});
    AddImage(*dialog, PAGE_PAPER);
    Node* top = AddRect("TopTitle", dialog, {860, 120}, {0, 200});
    AddText("Title", top, title, 52, {700, 120});
    AddText("MessageText", dialog, message, 42, {760, 200}, {0, 40}, rgb(0.25f, 0.25f, 0.25f));
    AddButton("NegativeButton", dialog, negative, {340, 120}, {-190, -190}, PAGE_GREY);
    AddButton("PositiveButton", dialog, positive, {340, 120}, {190, -190}, PAGE_GREEN);
    return box;
}

// Title and message start empty, while the two answers carry the controller's default texts. The
// box comes back active, and BuildBench hides it with the other overlays.
MessageBoxController* BuildMessageBox(Node* canvas) {
    Node* box = BuildAlertBox("MessageBox", canvas, "", "", MessageBoxController::DEFAULT_POSITIVE_TEXT,
                              MessageBoxController::DEFAULT_NEGATIVE_TEXT);
    return box->AddComponent<MessageBoxController>();
}

QuitLabMessageBoxController* BuildQuitLabMessageBox(Node* canvas) {
    Node* box = BuildAlertBox("QuitLabMessageBox", canvas, "退出实验室", "确定要离开实验室吗？", "退出", "继续实验");
    AddButton("CloseButton", box->Find("AlertDialog"), "关闭", {140, 80}, {340, 220}, PAGE_GREY);
    // Built hidden: its showing is reported, and only the back key shows it.
    box->SetActive(false);
    // Added only after the box is hidden. A placeholder bench is active while it is built, so
    // adding it earlier would put the controller on a visible box and count as a showing.
    return box->AddComponent<QuitLabMessageBoxController>();
}

// A bench's canvas with the frame every bench shares, on the node that
// carries the bench's page stack and shell.
BaseLaboratoryController* BuildBench(Node* benchNode, LabType labType) {
    Node* canvas = AddCanvas("Canvas", benchNode);
    // Children of the canvas draw in the order they are added, so this order is also the layering:
    // the top bar and specimen button at the back, then the specimen panel, the safe area, the two
    // boxes, and the loading cover in front.
    Node* topBar = BuildTopBar(canvas, labType);
    ui::Button* switchButton = AddButton("SwitchSpecimenButton", canvas, "", {760, 110}, {0, 0}, DARK_GREEN);
    AnchorToTop(switchButton->node(), 200);
    Node* panel = BuildSpecimenListPanel(canvas);
    AddStretched(WidgetsController::SAFE_AREA_NODE_NAME.data(), canvas);
    MessageBoxController* messageBox = BuildMessageBox(canvas);
    QuitLabMessageBoxController* quitBox = BuildQuitLabMessageBox(canvas);
    Node* loading = AddPanel("LoadingDialog", canvas, PAGE_DIM);
    AddText("Text", loading, "加载中…", 48, {600, 120}, {0, 0}, ui::Color::White());
    // Hidden until asked for: a bench shown later starts a frame after it shows.
    for (Node* overlay : {panel, &messageBox->node(), loading}) {
        // The quit box is not in this list because BuildQuitLabMessageBox has already hidden it.
        overlay->SetActive(false);
    }

    // Pages are rooted in the bench's whole canvas, which is why the safe area node is added
    // there, over the specimen panel and under the message boxes.
    benchNode->AddComponent<WidgetsController>()->canvasRoot = canvas;
    auto* shell = benchNode->AddComponent<BaseLaboratoryController>();
    shell->topBar = topBar;
    shell->messageBox = messageBox;
    shell->quitLabMessageBoxController = quitBox;
    shell->loadingDialog = loading;
    shell->specimenListPanel = panel;
    shell->switchSpecimenButton = switchButton;
    return shell;
}

// A bench whose own content is still to come: the frame and its name.
Node* BuildPlaceholderBench(const std::string& name, LabType labType, const std::string& title) {
    Node* bench = Node::Create(name);
    BuildBench(bench, labType);
    Node* canvas = bench->Find("Canvas");
    Node* titleNode = &AddText("BenchTitle", canvas, title, 64, {900, 120}, {0, 200}, rgb(0.3f, 0.35f, 0.4f))->node();
    // Under the frame's panel and boxes.
    titleNode->SetSiblingIndex(0);
    return bench;
}

// One stop of the tour. The field is a pointer to the member of LaboratoryGuideController that
// will hold the built point, so a table row decides both how a mark looks and where it is stored.
struct GuidePoint {
    engine::Ref<GuidePointController> LaboratoryGuideController::*field;
    const char* name;
    const char* hint;
    glm::vec2 position;
    float autoWaitSeconds;
};

// The array length comes from the controller, so a surplus row does not compile, but a missing one
// would be filled with null pointers that BuildBenchSwitcher would then use. Positions are fixed
// canvas coordinates, not read from the elements they point at, so a moved element needs its row
// changed as well. The wait is 3 for stops such as "这是载物台" and 0 for ones such as "打开操作面板".
constexpr std::array<GuidePoint, LaboratoryGuideController::GUIDE_POINT_COUNT> GUIDE_POINTS{{
    {&LaboratoryGuideController::specimenTitleGuide, "SpecimenTitleGuide", "这是当前的标本", {0, 700}, 3},
    {&LaboratoryGuideController::choiceSpecimenGuide, "ChoiceSpecimenGuide", "点这里换一个标本", {0, 600}, 0},
    {&LaboratoryGuideController::detaillWindowGuide, "DetaillWindowGuide", "这里能看到标本的细节", {0, 300}, 3},
    {&LaboratoryGuideController::bottomGuide, "BottomGuide", "显微镜的操作都在下面", {0, -700}, 3},
    {&LaboratoryGuideController::controlPanelGuide, "ControlPanelGuide", "打开操作面板", {300, -600}, 0},
    {&LaboratoryGuideController::scrollControllGuide, "ScrollControllGuide", "上下滑动看更多操作", {300, -300}, 3},
    {&LaboratoryGuideController::resetGuide, "ResetGuide", "点这里让显微镜复位", {-380, -600}, 0},
    {&LaboratoryGuideController::switchModeGuide, "SwitchModeGuide", "切换放大倍数", {-200, -450}, 0},
    {&LaboratoryGuideController::knobGuide, "KnobGuide", "这是调焦旋钮", {-300, -200}, 3},
    {&LaboratoryGuideController::scrollKnobGuide, "ScrollKnobGuide", "转动旋钮看清标本", {-300, -100}, 0},
    {&LaboratoryGuideController::platformGuide, "PlatformGuide", "这是载物台", {200, -100}, 3},
    {&LaboratoryGuideController::movePlatformGuide, "MovePlatformGuide", "移动载物台找到细胞", {200, 0}, 0},
    {&LaboratoryGuideController::captureSliceGuide, "CaptureSliceGuide", "拍一张照片", {380, -450}, 0},
    {&LaboratoryGuideController::captureMoreSliceGuide, "CaptureMoreSliceGuide", "多拍几张吧", {380, -350}, 3},
    {&LaboratoryGuideController::teachingDeskGuide, "TeachingDeskGuide", "去讲台听老师讲解", {385, 840}, 0},
    {&LaboratoryGuideController::specimentStoryGuide, "SpecimentStoryGuide", "这是标本的小故事", {0, 200}, 3},
    {&LaboratoryGuideController::learnStoryGuide, "LearnStoryGuide", "点一个问题听答案", {0, 0}, 0},
    {&LaboratoryGuideController::gotoExperimentBenchGuide, "GotoExperimentBenchGuide", "回到实验台", {65, 840}, 0},
    {&LaboratoryGuideController::workBenchGuide, "WorkBenchGuide", "去工作台写报告", {225, 840}, 0},
    {&LaboratoryGuideController::choiceImageGuide, "ChoiceImageGuide", "选一张拍好的照片", {0, 100}, 0},
    {&LaboratoryGuideController::generateReportGuide, "GenerateReportGuide", "生成实验报告", {0, -600}, 0},
}};

// Builds one mark with its hint bubble and returns the controller for the tour to keep. The mark's
// image is slightly transparent, so what it points at still shows through.
GuidePointController* BuildGuidePoint(Node* canvas, const GuidePoint& point) {
    Node* mark = AddRect(point.name, canvas, {120, 120}, point.position);
    auto* button = mark->AddComponent<ui::Button>();
    button->targetGraphic = AddImage(*mark, rgb(1.0f, 0.8f, 0.2f, 0.8f));
    auto* controller = mark->AddComponent<GuidePointController>();
    controller->autoWaitSeconds = point.autoWaitSeconds;
    // The controller sits on the same node as the button, so the captured pointer lasts as long as
    // the button does.
    button->onClick.AddPersistentListener([controller] { controller->OnMarkClick(); });
    // The mark reaches 60 below its centre and the bubble 45 above its own, so at -110 the bubble
    // starts 5 units under the mark.
    Node* bubble = AddRect("GuideText", mark, {400, 90}, {0, -110});
    AddImage(*bubble, HINT);
    AddText("Text", bubble, point.hint, 36, {400, 90});
    return controller;
}

// Fills the switcher node that the scene created earlier. It needs the experiment bench's shell,
// which the tour refers to, so it can run only after that bench is built.
void BuildBenchSwitcher(Node* switcherNode, BaseLaboratoryController* experimentShell) {
    switcherNode->AddComponent<BaseSceneController>();
    switcherNode->AddComponent<BenchSwitchController>();
    auto* tour = switcherNode->AddComponent<LaboratoryGuideController>();
    tour->laboratoryController = experimentShell;
    Node* canvas = AddCanvas("Canvas", switcherNode);
    // Both blockers are fully transparent and are added before the marks, so the marks lie in
    // front of them and are not covered.
    tour->experimentBenchGuideBlocker = AddPanel("ExperimentBenchGuideBlocker", canvas, ui::Color::Clear());
    tour->controlPanelGuideBlocker = AddPanel("ControlPanelGuideBlocker", canvas, ui::Color::Clear());
    for (const GuidePoint& point : GUIDE_POINTS) {
        // Stores the built point in the member its row names, so the order of the rows does not
        // affect which field is filled.
        tour->*point.field = BuildGuidePoint(canvas, point);
    }
}

}  // namespace

// Creates the nodes in the order they should start, then fills in the references between them. The
// switcher node therefore comes first but gets its components last.
void BuildObservatoryScene(engine::Scene&) {
    // First, so it hides the other benches before they start; the
    // experiment bench is built last, so its page stack is the current one.
    Node* switcherNode = Node::Create(LaboratoryTopBarController::BENCH_SWITCHER_NODE_NAME);
    Node* workBench = BuildPlaceholderBench("WorkBench", LabType::Work, "工作台");
    Node* teachingDesk = BuildPlaceholderBench("TeachingDesk", LabType::Teach, "讲台");
    Node* experimentBench = Node::Create("ExperimentBench");
    // Before the bench, so the eyepiece and the microscope start before the room.
    Node* microscope3D = Node::Create("Microscope3D", experimentBench);
    EyepieceRig rig = BuildEyepieceRig(nullptr);
    rig.root->SetParent(microscope3D, true);
    MicroscopeModel microscope = BuildMicroscopeModel(microscope3D);
    // The camera stands at the scene's root, outside the experiment bench, so it is not hidden
    // together with that bench's node.
    BuildMainCamera();
    // Its components are all added before it is shown, so each finds its siblings when enabled.
    Node* observatory = Node::Create("Observatory", experimentBench);
    observatory->SetActive(false);
    BaseLaboratoryController* experimentShell = BuildBench(observatory, LabType::Lab);
    auto* panel = observatory->AddComponent<ObservatoryUIPanelController>();
    Node* canvas = observatory->Find("Canvas");
    ControlPanel controls = BuildControlPanel(*canvas, *panel);
    // Under the specimen panel, the pages and the boxes.
    controls.root->SetSiblingIndex(canvas->Find("SpecimenListPanel")->GetSiblingIndex());
    // Starts with the control panel's elements. BuildObservatoryRoom adds its own to this list,
    // and only then does BuildObservatoryGuide read it.
    GuideTargets guideTargets{controls.guideTargets, controls.knobButtons};
    BuildObservatoryRoom(*observatory, rig, microscope, guideTargets);
    BuildObservatoryGuide(*observatory, guideTargets);
    observatory->SetActive(true);
    AddEventSystem();

    BuildBenchSwitcher(switcherNode, experimentShell);
    // BuildBenchSwitcher has just added this component, so the lookup has to come after that call.
    auto* benches = switcherNode->GetComponent<BenchSwitchController>();
    // This is the parent of both the microscope and the room, so switching this one node covers
    // the model and its interface together.
    benches->experimentBench = experimentBench;
    benches->workBench = workBench;
    benches->teachingDesk = teachingDesk;
}

}  // namespace ktplox::scenes
