#include "app/foundation/BaseSceneController.h"
#include "app/laboratory/BaseLaboratoryController.h"
#include "app/scenes/AppScenes.h"
#include "app/scenes/UIBuild.h"
#include "app/widgets/MessageBoxController.h"
#include "app/widgets/WidgetsController.h"
#include "engine/ui/RectTransform.h"

namespace ktplox::scenes {
namespace {

using engine::Node;
namespace ui = engine::ui;

constexpr ui::Color GREEN = rgb(0.12f, 0.62f, 0.45f);
constexpr ui::Color GREY = rgb(0.62f, 0.64f, 0.66f);
constexpr ui::Color PAPER = rgb(0.97f, 0.98f, 0.97f);
constexpr ui::Color DIM = rgb(0.0f, 0.0f, 0.0f, 0.55f);

Node* BuildTopBar(Node* canvas, ui::Text** specimenName) {
    Node* bar = AddRect("TopBar", canvas, {0, 180});
    auto& rect = ui::RectTransform::Of(*bar);
    rect.anchorMin = {0.0f, 1.0f};
    rect.anchorMax = {1.0f, 1.0f};
    rect.pivot = {0.5f, 1.0f};
    AddImage(*bar, GREEN);
    AddButton("BackButton", bar, "返回", {200, 110}, {-400, 0}, rgb(0.08f, 0.45f, 0.33f));
    *specimenName = AddText("SpecimenName", bar, "", 48, {640, 110}, {80, 0}, ui::Color::White());
    return bar;
}

MessageBoxController* BuildMessageBox(Node* canvas) {
    Node* box = AddPanel("MessageBox", canvas, DIM);
    box->AddComponent<ui::Button>();
    auto* controller = box->AddComponent<MessageBoxController>();
    Node* dialog = AddRect("AlertDialog", box, {860, 560});
    AddImage(*dialog, PAPER);
    Node* top = AddRect("TopTitle", dialog, {860, 120}, {0, 200});
    AddText("Title", top, "", 52, {800, 120});
    AddText("MessageText", dialog, "", 42, {760, 200}, {0, 40}, rgb(0.25f, 0.25f, 0.25f));
    AddButton("NegativeButton", dialog, MessageBoxController::DEFAULT_NEGATIVE_TEXT, {340, 120}, {-190, -190}, GREY);
    AddButton("PositiveButton", dialog, MessageBoxController::DEFAULT_POSITIVE_TEXT, {340, 120}, {190, -190}, GREEN);
    return controller;
}

}  // namespace

void BuildObservatoryScene(engine::Scene&) {
    Node* canvas = AddRootCanvas("Canvas");
    AddPanel("Bench", canvas, rgb(0.9f, 0.93f, 0.95f));
    AddText("BenchTitle", canvas, "实验台", 64, {900, 120}, {0, 200}, rgb(0.3f, 0.35f, 0.4f));
    ui::Text* specimenName = nullptr;
    Node* topBar = BuildTopBar(canvas, &specimenName);
    Node* pages = AddStretched("Pages", canvas);
    AddStretched(WidgetsController::SAFE_AREA_NODE_NAME.data(), pages);
    MessageBoxController* messageBox = BuildMessageBox(canvas);
    Node* loading = AddPanel("Loading", canvas, DIM);
    AddText("Text", loading, "加载中…", 48, {600, 120}, {0, 0}, ui::Color::White());

    Node* controllerNode = Node::Create("ExperimentBench");
    controllerNode->AddComponent<BaseSceneController>();
    auto* stack = controllerNode->AddComponent<WidgetsController>();
    stack->canvasRoot = pages;
    auto* shell = controllerNode->AddComponent<BaseLaboratoryController>();
    shell->messageBox = messageBox;
    shell->loadingDialog = loading;
    shell->currentSpecimenNameText = specimenName;
    topBar->Find("BackButton")->GetComponent<ui::Button>()->onClick.AddPersistentListener(
        [shell] { shell->OnBackToStarupSceneClick(); });
}

}  // namespace ktplox::scenes
