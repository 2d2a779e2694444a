/*
 * Builds the node trees of the login page, the profile setup page, the avatar picker and the
 * one-tap login dialog, and hands each out as a prefab that pairs a name with its build function.
 * A build function first puts the controller on the root, then creates the controls, stores those
 * the controller works with in its fields and binds button clicks to its methods. The listeners
 * hold the controller as a plain pointer, which works because controller and buttons belong to the
 * same tree. Child order matters: panels, dialogs and the loading overlay cover what was added
 * before them.
 */
#include "app/scenes/AccountPages.h"

#include <string>

#include "app/account/ChoiceAvatarPageController.h"
#include "app/account/NewLoginPageController.h"
#include "app/account/SetupUserInfoPageController.h"
#include "app/scenes/UIBuild.h"
#include "app/startup/EasyLoginDialogController.h"
#include "app/startup/NewPrivacyDialogController.h"
#include "app/widgets/EditText.h"
#include <cmath>
#include <numbers>

#include "engine/scene3d/Animator.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/VerticalLayoutGroup.h"

namespace ktplox::scenes {
namespace {

using engine::Node;
namespace ui = engine::ui;


// Both paths are only handed to the setup page's controller; nothing here opens the files.
constexpr const char* NICKNAME_PREFIX_SEEDS = "nickname/prefix_seeds.txt";
constexpr const char* NICKNAME_SEEDS = "nickname/nickname_seeds.txt";

// A page root: full-screen, opaque, with the controller's loading overlay
// on top (hidden once the page starts).
template <typename Controller>
Controller* SetUpPage(Node& root, ui::Color background) {
    ui::RectTransform::Of(root).StretchToParent();
    AddImage(root, background);
    // The controller is added before any child exists, so its fields are still unset at this
    // moment; the calling builder fills them in afterwards through the returned pointer.
    return root.AddComponent<Controller>();
}

// The three page builders call this last, so that the overlay becomes the root's last child and
// covers everything else. It is left active, and the returned node goes into the controller's
// loadingDialog.
Node* AddLoadingOverlay(Node& root) {
    Node* loading = AddPanel("Loading", &root, PAGE_DIM);
    AddText("Text", loading, "请稍候…", 44, {600, 100}, {0, 0}, ui::Color::White());
    return loading;
}

// A text link: green label, no background.
ui::Button* AddLink(const std::string& name, Node* parent, const std::string& label, glm::vec2 size,
                    glm::vec2 position) {
    ui::Button* link = AddButton(name, parent, label, size, position, ui::Color::Clear());
    // Relies on AddButton naming its label node "Text"; renaming it there would break this lookup.
    ui::Text* text = link->node().Find("Text")->GetComponent<ui::Text>();
    text->color = PAGE_GREEN;
    text->fontSize = 32;
    return link;
}

// The consent dialog the login page shows when its box is not ticked.
NewPrivacyDialogController* AddLoginPrivacyDialog(Node& root) {
    Node* dialog = AddPanel("PrivacyDialog", &root, PAGE_DIM);
    // The controller sits on the dialog's own node, not on the page root, so it is switched on and
    // off together with the dialog.
    auto* controller = dialog->AddComponent<NewPrivacyDialogController>();
    Node* panel = AddRect("Panel", dialog, {900, 760});
    AddImage(*panel, PAGE_PAPER);
    AddText("Title", panel, "温馨提示", 56, {820, 100}, {0, 280});
    AddText("MessageText", panel, "登录前请阅读并同意以下两份协议。", 40, {780, 200}, {0, 120},
            rgb(0.25f, 0.25f, 0.25f));
    ui::Button* privacy = AddLink("PrivacyButton", panel, "《隐私协议》", {360, 80}, {-190, -20});
    ui::Button* permission = AddLink("PermissionButton", panel, "《用户协议》", {360, 80}, {190, -20});
    ui::Button* disagree = AddButton("DisagreeButton", panel, "不同意", {360, 120}, {-200, -250}, PAGE_GREY);
    ui::Button* agree = AddButton("AgreeButton", panel, "同意", {360, 120}, {200, -250}, PAGE_GREEN);
    privacy->onClick.AddPersistentListener([controller] { controller->OnPrivacyButtonClick(); });
    permission->onClick.AddPersistentListener([controller] { controller->OnPermissionButtonClick(); });
    disagree->onClick.AddPersistentListener([controller] { controller->OnDisagreeButtonClick(); });
    agree->onClick.AddPersistentListener([controller] { controller->OnAgreeButtonClick(); });
    // Starts hidden; the login page reaches it through the returned controller.
    dialog->SetActive(false);
    return controller;
}

// The consent box with its two agreement links beside its label.
ui::Toggle* AddConsentBox(Node* parent, glm::vec2 position, const std::function<void()>& openPrivacy,
                          const std::function<void()>& openPermission) {
    ui::Toggle* box = AddToggle("PrivacyCheckBox", parent, "我已阅读并同意", position);
    ui::Text* label = box->node().Find("Label")->GetComponent<ui::Text>();
    // The label is narrowed and moved left to make room for the links. These are children of the
    // box, so they travel with it, also while it shakes. Their offsets are relative to the box:
    // the first link, 220 wide around x = 10, ends at 120, and the second, around 250, begins at
    // 140, with the joining word centred between them at 130.
    ui::RectTransform::Of(label->node()).sizeDelta.x = 260;
    ui::RectTransform::Of(label->node()).anchoredPosition.x = -190;
    AddLink("PrivacyButton", &box->node(), "《隐私协议》", {220, 72}, {10, 0})
        ->onClick.AddPersistentListener(openPrivacy);
    AddText("And", &box->node(), "和", 32, {40, 72}, {130, 0}, rgb(0.3f, 0.3f, 0.3f));
    AddLink("PermissionButton", &box->node(), "《用户协议》", {220, 72}, {250, 0})
        ->onClick.AddPersistentListener(openPermission);
    return box;
}

// Shakes the node sideways for half a second from the start of its one
// state, then leaves it where the template put it.
engine::scene3d::Animator* AddAttentionShake(Node& node) {
    auto* animator = node.AddComponent<engine::scene3d::Animator>();
    // The resting place is read once, here, and copied into the state. The node must therefore be
    // in its final position before this call; if it were moved later, the shake would put it back
    // at the old place.
    const glm::vec2 rest = ui::RectTransform::Of(node).anchoredPosition;
    animator->AddState("Attention", [rest](Node& shaken, float time) {
        constexpr float DURATION = 0.5f;
        constexpr float AMPLITUDE = 16.0f;
        constexpr float CYCLES = 3.0f;
        // Held at 1 once the time is up. Without the limit the factor (1 - progress) would turn
        // negative and the swing would grow again.
        const float progress = std::fmin(time / DURATION, 1.0f);
        const float wave = std::sin(progress * CYCLES * 2.0f * std::numbers::pi_v<float>);
        // Three full swings that fade out evenly. At about 0.042 s progress is 1/12, the sine is
        // at its peak of 1 and the offset is 16 * 11/12, about 14.7; at 0.5 s the factor is 0, so
        // the node ends exactly at rest.
        ui::RectTransform::Of(shaken).anchoredPosition = rest + glm::vec2(AMPLITUDE * (1.0f - progress) * wave, 0.0f);
    });
    return animator;
}

// Fills verifyCodeInputField and loginButton itself and returns the panel for the caller to store
// as verifyCodePage.
Node* AddVerifyCodePanel(Node& root, NewLoginPageController* controller) {
    Node* panel = AddPanel("VerifyCodePage", &root, PAGE_PAPER);
    AddText("Title", panel, "输入验证码", 64, {900, 110}, {0, 620}, PAGE_INK);
    AddText("Tip", panel, "验证码已发送到你的手机", 36, {900, 70}, {0, 520}, PAGE_HINT);
    EditText* code = AddField("VerifyCodeInputField", panel, "", {900, 150}, {0, 300});
    // The cells show the digits; the field itself only takes them.
    code->textComponent->node().SetActive(false);
    code->placeholder->node().SetActive(false);
    // Made transparent rather than deactivated like the two texts, so the field keeps its target
    // graphic.
    code->targetGraphic->color = ui::Color::Clear();
    // The cells are children of the field, so they move and hide with it.
    AddVerifyCodeCells(&code->node());
    controller->verifyCodeInputField = code;
    controller->loginButton = AddButton("LoginButton", panel, "登录", {900, 140}, {0, 60}, PAGE_GREEN);
    ui::Button* back = AddLink("ChangePhoneButton", panel, "换个手机号", {400, 80}, {0, -100});
    // Shares CloseLoginPage with the page's back button, so a change to that method affects both
    // controls.
    back->onClick.AddPersistentListener([controller] { controller->CloseLoginPage(); });
    return panel;
}

void BuildNewLoginPage(Node& root) {
    auto* controller = SetUpPage<NewLoginPageController>(root, PAGE_PAPER);
    // A child of the root, not of the scroll page, so it stays in place when that page is moved or
    // hidden.
    ui::Button* back = AddButton("BackButton", &root, "返回", {200, 100}, {-400, 860}, PAGE_GREY);
    back->onClick.AddPersistentListener([controller] { controller->CloseLoginPage(); });
    controller->backButton = &back->node();

    Node* page = AddRect("ScrollPage", &root, {1080, 1400}, {0, -100});
    controller->scrollPage = page;
    AddText("Title", page, "手机号登录", 72, {900, 120}, {0, 560}, PAGE_INK);
    AddText("Tip", page, "未注册的手机号验证后将自动创建账号", 36, {900, 70}, {0, 460}, PAGE_HINT);
    controller->phoneInputField = AddField("PhoneInputField", page, "请输入手机号", {900, 140}, {0, 300});
    ui::Button* getCode = AddButton("GetVerifyCodeButton", page, "验证并登录", {900, 140}, {0, 120}, PAGE_GREEN);
    // Starts disabled, so no code can be requested until the button is enabled through the
    // controller's field.
    getCode->SetInteractable(false);
    controller->getVerifyCodeButton = getCode;
    ui::Text* countDown = AddText("CountDownText", page, "", 34, {900, 60}, {0, 20}, PAGE_HINT);
    // Empty and hidden until a countdown has something to show.
    countDown->node().SetActive(false);
    controller->CountDownText = countDown;
    ui::Toggle* box = AddConsentBox(
        page, {-40, -120}, [controller] { controller->OnPrivacyButtonClick(); },
        [controller] { controller->OnPermissionButtonClick(); });
    controller->privacyCheckBox = box;
    // Must follow AddConsentBox, which places the box: the shake takes the current position as its
    // resting place.
    controller->checkPrivacyAnimator = AddAttentionShake(box->node());

    // The order sets the stacking: the code panel covers the phone page, the consent dialog covers
    // both, and the loading overlay covers all three.
    controller->verifyCodePage = AddVerifyCodePanel(root, controller);
    controller->privacyDialogController = AddLoginPrivacyDialog(root);
    controller->loadingDialog = AddLoadingOverlay(root);
}

// The row: up to three cells side by side, centred.
void BuildAvatarRow(Node& row) {
    // Wide enough for three cells of 260 with two gaps of 40, which take 860 of the 900.
    ui::RectTransform::Of(row).sizeDelta = {900, 300};
    auto* layout = row.AddComponent<ui::HorizontalLayoutGroup>();
    layout->spacing = 40;
    layout->childAlignment = ui::TextAnchor::MiddleCenter;
    // The layout only positions the cells. They keep the size BuildAvatarCell gives them, and a
    // row with fewer than three stays centred instead of being spread out.
    layout->childControlWidth = layout->childControlHeight = false;
    layout->childForceExpandWidth = layout->childForceExpandHeight = false;
}

// The cell: a button whose picture sits on "Mask"/"Image".
void BuildAvatarCell(Node& cell) {
    ui::RectTransform::Of(cell).sizeDelta = {260, 260};
    // The cell's background is the button's graphic. The mask and the picture above it ignore
    // raycasts, so that a tap on the picture reaches the button.
    cell.AddComponent<ui::Button>()->targetGraphic = AddImage(cell, PAGE_FIELD);
    Node* mask = AddRect("Mask", &cell, {230, 230});
    AddImage(*mask, ui::Color::White())->raycastTarget = false;
    // The white image only supplies the shape that clips the picture; it is not drawn itself.
    mask->AddComponent<ui::Mask>()->showMaskGraphic = false;
    Node* image = AddStretched("Image", mask);
    AddImage(*image, ui::Color::White())->raycastTarget = false;
}

void BuildChoiceAvatarPage(Node& root) {
    auto* controller = SetUpPage<ChoiceAvatarPageController>(root, PAGE_DIM);
    Node* panel = AddRect("Panel", &root, {980, 1500});
    AddImage(*panel, PAGE_PAPER);
    AddText("Title", panel, "选择头像", 64, {900, 120}, {0, 660}, PAGE_INK);
    ui::Button* close = AddButton("CloseButton", panel, "关闭", {200, 100}, {360, 660}, PAGE_GREY);
    close->onClick.AddPersistentListener([controller] { controller->CloseDialog(); });

    Node* list = AddRect("AvatarListView", panel, {940, 1260}, {0, -80});
    // Clips the rows to the list's area without drawing the white image that gives the mask its
    // shape.
    list->AddComponent<ui::Mask>()->showMaskGraphic = false;
    AddImage(*list, ui::Color::White());
    auto* scroll = list->AddComponent<ui::ScrollRect>();
    scroll->horizontal = false;
    // Created with no height; the size fitter below sets it from the rows.
    Node* content = AddRect("Content", list, {940, 0}, {0, 0});
    auto& contentRect = ui::RectTransform::Of(*content);
    // Anchored and pivoted at the top edge, so the content grows downwards as rows are added and
    // the first row stays at the top. With a centred pivot it would grow in both directions.
    contentRect.anchorMin = {0.5f, 1.0f};
    contentRect.anchorMax = {0.5f, 1.0f};
    contentRect.pivot = {0.5f, 1.0f};
    auto* rows = content->AddComponent<ui::VerticalLayoutGroup>();
    rows->spacing = 20;
    rows->padding.top = 20;
    rows->childAlignment = ui::TextAnchor::UpperCenter;
    // Rows keep the 900 x 300 set by BuildAvatarRow.
    rows->childControlWidth = rows->childControlHeight = false;
    rows->childForceExpandWidth = rows->childForceExpandHeight = false;
    // The height follows the layout group's preferred size. Four rows need 20 + 4 * 300 + 3 * 20 =
    // 1280, just over the list's 1260, so scrolling starts with the fourth row; three rows need
    // only 960.
    content->AddComponent<ui::ContentSizeFitter>()->verticalFit = ui::ContentSizeFitter::FitMode::PreferredSize;
    scroll->content = content;
    controller->avatarListView = scroll;
    // The list is built empty; the controller gets the row and cell templates to fill it with.
    controller->avatarRowTemplate = engine::Prefab("AvatarRow", BuildAvatarRow);
    controller->avatarSpriteTemplate = engine::Prefab("AvatarCell", BuildAvatarCell);
    controller->loadingDialog = AddLoadingOverlay(root);
}

// An option of the area list.
void BuildAreaItem(Node& item) {
    ui::RectTransform::Of(item).sizeDelta = {600, 110};
    item.AddComponent<ui::Toggle>()->targetGraphic = AddImage(item, PAGE_PAPER);
    // The label's node takes its name from the dropdown's own constant, which ties the two
    // together; a literal name here could drift apart from it.
    AddText(ui::Dropdown::ITEM_LABEL, &item, "", 44, {560, 110}, {0, 0}, PAGE_INK);
}

ui::Dropdown* AddAreaDropDown(Node* parent, glm::vec2 position) {
    Node* node = AddRect("AreaDropDown", parent, {600, 130}, position);
    auto* dropdown = node->AddComponent<ui::Dropdown>();
    dropdown->targetGraphic = AddImage(*node, PAGE_FIELD);
    dropdown->captionText = AddText("Label", node, "", 46, {540, 130}, {0, 0}, PAGE_INK);
    // One option high and placed just below the field: the field's lower edge is at -65, and the
    // list, 110 high around -130, begins at -75, leaving a gap of 10.
    Node* list = AddRect("Template", node, {600, 110}, {0, -130});
    AddImage(*list, PAGE_PAPER);
    dropdown->template_ = list;
    dropdown->itemTemplate = engine::Prefab("Item", BuildAreaItem);
    return dropdown;
}

void BuildSetupUserInfoPage(Node& root) {
    auto* controller = SetUpPage<SetupUserInfoPageController>(root, PAGE_PAPER);
    AddText("Title", &root, "完善个人信息", 72, {900, 120}, {0, 760}, PAGE_INK);

    ui::Button* avatar = AddButton("AvatarButton", &root, "", {320, 320}, {0, 450}, PAGE_FIELD);
    // The picture is a separate child inside the button, 20 smaller on each side. It ignores
    // raycasts, so taps on it still open the avatar picker.
    controller->avatarImage = AddImage(*AddRect("AvatarImage", &avatar->node(), {280, 280}), ui::Color::White());
    controller->avatarImage->raycastTarget = false;
    avatar->onClick.AddPersistentListener([controller] { controller->ShowChoiceAvatarPage(); });
    AddText("AvatarTip", &root, "点击头像可以更换", 34, {600, 60}, {0, 250}, PAGE_HINT);

    AddText("NicknameLabel", &root, "昵称", 44, {200, 130}, {-400, 80}, PAGE_INK);
    // Label, field and random button share one line: the label ends at x = -300, the field runs
    // from -260 to 300 and the button from 330 to 490, inside the canvas edge at 540.
    controller->nicknameInputField = AddField("NicknameInputField", &root, "请输入昵称", {560, 130}, {20, 80});
    ui::Button* random = AddButton("RandomNicknameButton", &root, "随机", {160, 130}, {410, 80}, PAGE_GREEN);
    random->onClick.AddPersistentListener([controller] { controller->OnGenerateNicknameButtonClick(); });

    AddText("AreaLabel", &root, "区域", 44, {200, 130}, {-400, -110}, PAGE_INK);
    controller->areaDropDown = AddAreaDropDown(&root, {100, -110});

    ui::Button* confirm = AddButton("ConfirmButton", &root, "确定", {900, 140}, {0, -420}, PAGE_GREEN);
    confirm->onClick.AddPersistentListener([controller] { controller->UpdateUserInfo(); });
    ui::Button* next = AddLink("NextButton", &root, "以后再说", {400, 90}, {0, -560});
    // Calls ShowNext directly, without going through UpdateUserInfo as the confirm button does.
    next->onClick.AddPersistentListener([controller] { controller->ShowNext(); });

    // Only the picker's template is stored here; no picker is part of this page's tree.
    controller->choiceAvatarPageTemplate = ChoiceAvatarPageTemplate();
    controller->nicknamePrefixSeedsFile = NICKNAME_PREFIX_SEEDS;
    controller->nicknameSeedsFile = NICKNAME_SEEDS;
    controller->loadingDialog = AddLoadingOverlay(root);
}

// Does its own root setup instead of using SetUpPage, and has no loading overlay.
void BuildEasyLoginDialog(Node& root) {
    ui::RectTransform::Of(root).StretchToParent();
    AddImage(root, PAGE_DIM);
    auto* controller = root.AddComponent<EasyLoginDialogController>();
    Node* panel = AddRect("Panel", &root, {900, 700});
    AddImage(*panel, PAGE_PAPER);
    AddText("Title", panel, "本机号码一键登录", 56, {820, 100}, {0, 250}, PAGE_INK);
    // The same consent box as on the login page, but without the attention shake.
    controller->privacyCheckBox = AddConsentBox(
        panel, {-40, 60}, [controller] { controller->OnPrivacyButtonClick(); },
        [controller] { controller->OnPermissionButtonClick(); });
    ui::Button* login = AddButton("EasyLoginButton", panel, "一键登录", {760, 130}, {0, -120}, PAGE_GREEN);
    login->onClick.AddPersistentListener([controller] { controller->OnEasyLoginClick(); });
    ui::Button* close = AddLink("CloseButton", panel, "关闭", {300, 80}, {0, -260});
    close->onClick.AddPersistentListener([controller] { controller->OnCloseClicked(); });
    // The root itself is switched off, unlike those of the pages, so whoever creates the dialog
    // must activate it before it can be seen.
    root.SetActive(false);
}

}  // namespace

engine::Prefab NewLoginPageTemplate() { return engine::Prefab("NewLoginPage", BuildNewLoginPage); }

engine::Prefab SetupUserInfoPageTemplate() { return engine::Prefab("SetupUserInfoPage", BuildSetupUserInfoPage); }

// Also used by BuildSetupUserInfoPage, so changes to the picker reach the setup page as well.
engine::Prefab ChoiceAvatarPageTemplate() { return engine::Prefab("ChoiceAvatarPage", BuildChoiceAvatarPage); }

engine::Prefab EasyLoginDialogTemplate() { return engine::Prefab("EasyLoginDialog", BuildEasyLoginDialog); }

}  // namespace ktplox::scenes
