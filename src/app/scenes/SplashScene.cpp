/*
 * Builds the launch scene: the splash picture, a layer for pages, and three overlays for privacy
 * consent, simulated one-tap login and loading. The builders create nodes and attach controllers,
 * while BuildSplashScene fixes the layering, hides the overlays and passes everything to
 * SplashSceneController. The pages are not built into the canvas here but handed over as prefab
 * templates. Some buttons get their listeners in the builders, and others are stored in controller
 * fields.
 */
#include "app/foundation/BaseSceneController.h"
#include "app/scenes/AccountPages.h"
#include "app/scenes/AppScenes.h"
#include "app/scenes/UIBuild.h"
#include "app/scenes/UserCenterPages.h"
#include "app/startup/DeepLinkReciver.h"
#include "app/startup/NewPrivacyDialogController.h"
#include "app/startup/SimulateEasyLoginController.h"
#include "app/startup/SplashSceneController.h"
#include "app/startup/StartupSplashController.h"
#include "app/startup/WXLoginPageController.h"
#include "app/widgets/WidgetsController.h"
#include "engine/ui/RectTransform.h"

namespace ktplox::scenes {
namespace {

using engine::Node;
namespace ui = engine::ui;


Node* BuildSplash(Node* canvas) {
    Node* splash = AddPanel("StartupSplash", canvas, rgb(0.86f, 0.95f, 0.91f));
    // The button covers the whole splash, so a tap anywhere on it can be picked up by a controller
    // on the same node.
    splash->AddComponent<ui::Button>();
    splash->AddComponent<StartupSplashController>();
    // Children draw in order, so the full-canvas picture comes first and the logo and name lie
    // over it.
    AddPicture(StartupSplashController::SPLASH_IMAGE_NODE_NAME, splash, "pictures/splash.png", {1080, 1920});
    AddPicture("Logo", splash, "pictures/logo.png", {320, 320}, {0, 260});
    AddText("AppName", splash, "显微镜虚拟实验室", 72, {900, 120}, {0, 0}, rgb(0.1f, 0.3f, 0.25f));
    return splash;
}

}  // namespace

// Builds the consent dialog and binds its four buttons straight to the controller. It stands
// outside the unnamed namespace, so other source files can link to it. The dialog is returned
// active, and the caller decides when to hide it.
NewPrivacyDialogController* BuildPrivacyDialog(Node* parent) {
    Node* dialog = AddPanel("PrivacyDialog", parent, PAGE_DIM);
    auto* controller = dialog->AddComponent<NewPrivacyDialogController>();
    Node* panel = AddRect("Panel", dialog, {900, 1100});
    AddImage(*panel, PAGE_PAPER);
    AddText("Title", panel, "用户协议与隐私政策", 56, {820, 100}, {0, 440});
    AddText("MessageText", panel,
            "欢迎使用显微镜虚拟实验室！在你使用之前，请仔细阅读《隐私协议》和《用户协议》。"
            "同意之后，我们才会读取设备信息，为你提供实验室、拍照和实验报告等服务。",
            38, {780, 460}, {0, 120}, rgb(0.25f, 0.25f, 0.25f));
    ui::Button* privacy = AddButton("PrivacyButton", panel, "《隐私协议》", {360, 80}, {-190, -170}, PAGE_PAPER);
    ui::Button* permission = AddButton("PermissionButton", panel, "《用户协议》", {360, 80}, {190, -170}, PAGE_PAPER);
    // These buttons have the same paper colour as the panel, so with green labels they read as
    // text links.
    for (ui::Button* link : {privacy, permission}) {
        link->node().Find("Text")->GetComponent<ui::Text>()->color = PAGE_GREEN;
    }
    ui::Button* disagree = AddButton("DisagreeButton", panel, "不同意", {360, 120}, {-200, -400}, PAGE_GREY);
    ui::Button* agree = AddButton("AgreeButton", panel, "同意", {360, 120}, {200, -400}, PAGE_GREEN);
    // The listeners hold a plain pointer to the controller on the dialog's root. The buttons are
    // its descendants, so they go away with it.
    privacy->onClick.AddPersistentListener([controller] { controller->OnPrivacyButtonClick(); });
    permission->onClick.AddPersistentListener([controller] { controller->OnPermissionButtonClick(); });
    disagree->onClick.AddPersistentListener([controller] { controller->OnDisagreeButtonClick(); });
    agree->onClick.AddPersistentListener([controller] { controller->OnAgreeButtonClick(); });
    return controller;
}

namespace {

SimulateEasyLoginController* BuildEasyLoginSimulator(Node* canvas) {
    Node* simulator = AddPanel("SimulateEasyLogin", canvas, PAGE_DIM);
    auto* controller = simulator->AddComponent<SimulateEasyLoginController>();
    Node* panel = AddRect("Panel", simulator, {900, 760});
    AddImage(*panel, PAGE_PAPER);
    AddText("Title", panel, "本机号码一键登录（模拟）", 52, {820, 100}, {0, 270});
    controller->getTokenButton = AddButton("GetTokenButton", panel, "一键登录", {720, 120}, {0, 90}, PAGE_GREEN);
    controller->siwtchButton = AddButton("SwitchButton", panel, "其他方式登录", {720, 120}, {-0, -70}, PAGE_GREY);
    controller->backButton = AddButton("BackButton", panel, "取消", {720, 120}, {0, -230}, PAGE_GREY);
    return controller;
}

Node* BuildLoading(Node* canvas) {
    Node* loading = AddPanel("Loading", canvas, PAGE_DIM);
    AddText("Text", loading, "加载中…", 48, {600, 120}, {0, 0}, ui::Color::White());
    return loading;
}

// Fills the root of the login page prefab, with three ways to log in, the consent checkbox and the
// two document links. The links are bound here, while the login buttons, the checkbox and the back
// button are passed to the controller as fields.
void BuildLoginChoicePage(Node& page) {
    ui::RectTransform::Of(page).StretchToParent();
    AddImage(page, PAGE_PAPER);
    auto* controller = page.AddComponent<WXLoginPageController>();
    AddPicture("Logo", &page, "pictures/logo.png", {280, 280}, {0, 560});
    AddText("Title", &page, "欢迎来到显微镜虚拟实验室", 60, {960, 120}, {0, 340}, rgb(0.1f, 0.3f, 0.25f));
    controller->loginButton = AddButton("LoginButton", &page, "微信登录", {760, 130}, {0, 80}, PAGE_GREEN);
    controller->easyLoginButton =
        AddButton("EasyLoginButton", &page, "本机号码一键登录", {760, 130}, {0, -100}, rgb(0.2f, 0.45f, 0.8f));
    controller->phoneLoginButton = AddButton("PhoneLoginButton", &page, "手机号登录", {760, 130}, {0, -280}, PAGE_GREY);
    controller->privacyCheckbox = AddToggle("PrivacyCheckbox", &page, "我已阅读并同意隐私协议和用户协议", {0, -460});
    ui::Button* privacy = AddButton("PrivacyLink", &page, "《隐私协议》", {320, 70}, {-170, -560}, PAGE_PAPER);
    ui::Button* permission = AddButton("PermissionLink", &page, "《用户协议》", {320, 70}, {170, -560}, PAGE_PAPER);
    for (ui::Button* link : {privacy, permission}) {
        link->node().Find("Text")->GetComponent<ui::Text>()->color = PAGE_GREEN;
    }
    privacy->onClick.AddPersistentListener([controller] { controller->OpenPrivacyWeb(); });
    permission->onClick.AddPersistentListener([controller] { controller->OpenPermissionWeb(); });
    Node* backButton = AddRect("BackButton", &page, {160, 100});
    auto& backRect = ui::RectTransform::Of(*backButton);
    // Anchored to the page's top left corner, so the button keeps its distance from that corner
    // when the page's size changes. The offset of 100 right and 100 down is counted from there.
    backRect.anchorMin = backRect.anchorMax = {0.0f, 1.0f};
    backRect.anchoredPosition = {100, -100};
    // The clear image gives the button an area to be tapped while only its label is seen.
    AddImage(*backButton, ui::Color::Clear());
    controller->backButton = backButton->AddComponent<ui::Button>();
    AddText("Text", backButton, "返回", 44, {160, 100}, {0, 0}, rgb(0.3f, 0.3f, 0.3f));
}

}  // namespace

engine::Prefab WXLoginPageTemplate() { return engine::Prefab("WXLoginPage", BuildLoginChoicePage); }

// The order of the calls is the layering on the canvas: the splash at the back, then the pages,
// the privacy dialog, the login simulator, and loading in front. The controller node comes last,
// because it refers to all of them.
void BuildSplashScene(engine::Scene&) {
    Node* canvas = AddRootCanvas("Canvas");
    Node* splash = BuildSplash(canvas);
    Node* pages = AddStretched("Pages", canvas);
    AddStretched(WidgetsController::SAFE_AREA_NODE_NAME.data(), pages);
    NewPrivacyDialogController* privacyDialog = BuildPrivacyDialog(canvas);
    SimulateEasyLoginController* simulator = BuildEasyLoginSimulator(canvas);
    Node* loading = BuildLoading(canvas);
    // Hidden until the launch asks for them.
    for (Node* overlay : {&privacyDialog->node(), &simulator->node(), loading}) {
        overlay->SetActive(false);
    }

    Node* controllerNode = Node::Create("SplashSceneController");
    controllerNode->AddComponent<BaseSceneController>();
    auto* stack = controllerNode->AddComponent<WidgetsController>();
    // Pages open under this node and not under the canvas itself, so they cover the splash but
    // stay behind the dialogs and the loading cover.
    stack->canvasRoot = pages;
    auto* controller = controllerNode->AddComponent<SplashSceneController>();
    controller->startupSplash = splash;
    controller->privacyDialog = privacyDialog;
    controller->loadingNode = loading;
    controller->simulateEasyLogin = simulator;
    // Templates are handed over here, so the controller can open these pages without knowing how
    // they are built.
    controller->wxLoginPageTemplate = WXLoginPageTemplate();
    controller->loginPageTemplate = NewLoginPageTemplate();
    controller->setupUserInfoTemplate = SetupUserInfoPageTemplate();
    controller->userHomeTemplate = UserHomePageTemplate();
    controller->guideSceneTemplate = GuideScenePageTemplate();
    controllerNode->AddComponent<DeepLinkReciver>();
}

}  // namespace ktplox::scenes
