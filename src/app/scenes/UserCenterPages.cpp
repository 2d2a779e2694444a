/*
 * Supplies the account pages as prefabs, from the home page and user centre to login, account
 * deletion and phone binding. Each template function wraps a builder that fills a given root node.
 * The builders follow one path: SetUpPage adds background, controller and top bar, the builder
 * adds its content and stores the parts the controller needs in its fields, and AddLoadingOverlay
 * closes the page. Clicks on page methods are bound through Call. Later siblings are drawn on top,
 * so dialogs follow the content and the overlay comes last. Pages that lead to others hold those
 * as templates.
 */
#include "app/scenes/UserCenterPages.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "app/account/AboutUSPageController.h"
#include "app/account/AccountSettingsPage.h"
#include "app/account/BindPhonePageController.h"
#include "app/account/UserCenterPage.h"
#include "app/account/UserHomePageController.h"
#include "app/account/UserLoginPageController.h"
#include "app/account/VerifyCodeCells.h"
#include "app/startup/NewPrivacyDialogController.h"
#include "app/foundation/AppInstance.h"
#include "app/scenes/AppScenes.h"
#include "app/scenes/UIBuild.h"
#include "app/widgets/EditText.h"
#include "app/widgets/ImageButton.h"
#include "app/widgets/MessageBoxController.h"
#include "app/widgets/TopBarController.h"
#include "engine/media/Texture2D.h"
#include "engine/ui/RectTransform.h"

namespace ktplox::scenes {
namespace {

using engine::Node;
namespace ui = engine::ui;

// Used on the buttons that confirm a logout or an account deletion.
constexpr ui::Color RED = rgb(0.82f, 0.3f, 0.27f);

// A full-screen opaque page root with the controller, its top bar and its
// loading overlay (drawn last, over everything).
// backName names the back control: "Back" is the bar's own, another name
// leaves it to the page.
template <typename Controller>
Controller* SetUpPage(Node& root, const std::string& title, const std::string& backName = "Back") {
    ui::RectTransform::Of(root).StretchToParent();
    AddImage(root, PAGE_PAPER);
    // The builders fill the controller's public fields after this function returns, so none of
    // those parts are set yet while the component is being added.
    auto* controller = root.AddComponent<Controller>();
    // The bar is 150 high and centred at 885, so in the 1920-high reference layout it ends at 885
    // + 75 = 960, the top edge.
    Node* bar = AddRect("TopBar", &root, {1080, 150}, {0, 885});
    AddImage(*bar, PAGE_GREEN);
    AddText("Text", bar, title, 52, {700, 150}, {0, 0}, ui::Color::White());
    // Transparent, so the bar's green shows behind the white label.
    AddButton(backName, bar, "返回", {160, 110}, {-440, 0}, ui::Color::Clear());
    // Added when the title and the back button are already children of the bar, under their final
    // names.
    bar->AddComponent<TopBarController>();
    return controller;
}

void AddLoadingOverlay(Node& root, BasePageController* controller) {
    // Call this last in a builder: content added afterwards would be drawn above the overlay. As a
    // panel it also catches the taps meant for the page.
    Node* loading = AddPanel("Loading", &root, PAGE_DIM);
    AddText("Text", loading, "请稍候…", 44, {600, 100}, {0, 0}, ui::Color::White());
    controller->loadingDialog = loading;
}

template <typename Controller>
std::function<void()> Call(Controller* controller, void (Controller::*action)()) {
    // Binds a page method as a click listener. The reference is tested at each click, and an empty
    // one makes the click do nothing. Controller is deduced from both arguments, so the method
    // must be declared in the page's own class: a pointer to an inherited one has the base class's
    // type and doesn't compile here without a cast.
    return [page = engine::Ref<Controller>(controller), action] {
        if (page) {
            (page.Get()->*action)();
        }
    };
}

ui::Image* AddAvatar(Node* parent, glm::vec2 position) {
    // The frame is 300 square and the picture 260, which leaves a border of 20 on each side. The
    // inner image is the one returned, so a caller changes the picture and not the frame.
    Node* frame = AddRect("Avatar", parent, {300, 300}, position);
    AddImage(*frame, PAGE_FIELD);
    Node* picture = AddRect("AvatarImage", frame, {260, 260});
    ui::Image* image = AddImage(*picture, ui::Color::White());
    // Keeps a picture that isn't square from being distorted.
    image->preserveAspect = true;
    image->raycastTarget = false;
    return image;
}

std::shared_ptr<engine::Sprite> SolidPicture(ui::Color color) {
    // One pixel is enough for a plain colour, as the image stretches it over its rectangle.
    auto texture = std::make_shared<engine::Texture2D>(1, 1);
    // Adding 0.5 before the cast rounds to the nearest step: 0.27 gives 68.85 + 0.5, cut to 69,
    // where a bare cast would give 68. A full 1.0 gives 255.5, cut to 255. Channels must lie
    // within 0 to 1, because converting a float beyond the byte's range is undefined.
    const auto channel = [](float value) { return static_cast<std::uint8_t>(value * 255.0f + 0.5f); };
    texture->SetPixel(0, 0, {channel(color.r), channel(color.g), channel(color.b), channel(color.a)});
    return engine::Sprite::Create(std::move(texture));
}

// A button drawn as one of three plain pictures, its label in "Text".
ImageButton* AddImageButton(const std::string& name, Node* parent, const std::string& label, glm::vec2 size,
                            glm::vec2 position, ui::Color color) {
    Node* node = AddRect(name, parent, size, position);
    // White, so that the state pictures appear in their own colours.
    AddImage(*node, ui::Color::White());
    auto* button = node->AddComponent<ImageButton>();
    button->normalStateImage = SolidPicture(color);
    // Pressed darkens each channel to 80 per cent: RED's 0.82 becomes 0.656, stored as 167. Alpha
    // is fixed at 1, so a translucent colour would turn solid while pressed.
    button->pressedStateImage = SolidPicture({color.r * 0.8f, color.g * 0.8f, color.b * 0.8f, 1.0f});
    button->disabledStateImage = SolidPicture(PAGE_GREY);
    AddText("Text", node, label, 44, size, {0, 0}, ui::Color::White());
    return button;
}

// A row of the service hall's list: a wide plain button with its label on the left.
ui::Button* AddListEntry(const std::string& name, Node* parent, const std::string& label, float y) {
    ui::Button* entry = AddButton(name, parent, label, {960, 140}, {0, y}, ui::Color::White());
    ui::Text* text = entry->node().Find("Text")->GetComponent<ui::Text>();
    // AddButton's white label would vanish on the white row.
    text->color = PAGE_INK;
    text->alignment = ui::TextAnchor::MiddleLeft;
    // The label is stretched over the row, so this moves just its left edge, 48 inwards.
    ui::RectTransform::Of(text->node()).SetOffsetMin({48, 0});
    // Reaches from x 400 to 460 in a row that ends at 480. As a plain label it takes no taps, so
    // the row still acts as one button.
    AddText("Arrow", &entry->node(), "›", 56, {60, 140}, {430, 0}, PAGE_HINT);
    return entry;
}

ui::Button* AddLink(const std::string& name, Node* parent, const std::string& label, glm::vec2 position) {
    // The background is invisible but still there to be hit, which gives a tap area of 300 x 80
    // whatever the label's length.
    ui::Button* link = AddButton(name, parent, label, {300, 80}, position, ui::Color::Clear());
    ui::Text* text = link->node().Find("Text")->GetComponent<ui::Text>();
    text->color = PAGE_GREEN;
    text->fontSize = 36;
    return link;
}

// The message box's shape: a full-screen dimming button with its panel
// "AlertDialog" (title, message, two buttons).
MessageBoxController* AddMessageBox(Node& root, const std::string& title, const std::string& message,
                                    const std::string& positive, const std::string& negative) {
    Node* box = AddPanel("MessageBox", &root, PAGE_DIM);
    // Takes the taps beside the dialog, so they don't reach the page below while the box is up.
    box->AddComponent<ui::Button>();
    auto* controller = box->AddComponent<MessageBoxController>();
    Node* dialog = AddRect("AlertDialog", box, {900, 620});
    AddImage(*dialog, PAGE_PAPER);
    // Title, message and buttons share the 620-high dialog without touching: 170 to 290, -70 to
    // 150 and -260 to -140, measured from its centre.
    Node* top = AddRect("TopTitle", dialog, {900, 120}, {0, 230});
    AddText("Title", top, title, 52, {820, 120}, {0, 0}, PAGE_INK);
    AddText("MessageText", dialog, message, 40, {800, 220}, {0, 40}, rgb(0.3f, 0.3f, 0.3f));
    // Neither button gets a listener here; their names are what tells them apart.
    AddButton("NegativeButton", dialog, negative, {360, 120}, {-200, -200}, PAGE_GREY);
    AddButton("PositiveButton", dialog, positive, {360, 120}, {200, -200}, RED);
    // Starts hidden, and the page gets the controller as its handle on the box.
    box->SetActive(false);
    return controller;
}

void BuildUserHomePage(Node& root) {
    auto* page = SetUpPage<UserHomePageController>(root, "");
    page->avatarImage = AddAvatar(&root, {0, 420});
    // Starts empty, like the bar's title; the page holds this label through its field.
    page->nicknameText = AddText("NicknameText", &root, "", 60, {900, 110}, {0, 190}, PAGE_INK);
    AddButton("EnterAppButton", &root, "进入实验室", {720, 150}, {0, -260}, PAGE_GREEN)
        ->onClick.AddPersistentListener(Call(page, &UserHomePageController::OnEnterAppClick));
    AddButton("LogoutButton", &root, "退出登录", {720, 150}, {0, -460}, PAGE_GREY)
        ->onClick.AddPersistentListener(Call(page, &UserHomePageController::OnLogoutButtonClick));
    AddLoadingOverlay(root, page);
}

void BuildUserCenterPage(Node& root) {
    auto* page = SetUpPage<UserCenterPage>(root, UserCenterPage::TITLE);
    page->avatarImage = AddAvatar(&root, {0, 560});
    AddListEntry("PrivacyButton", &root, "隐私协议", 230)
        ->onClick.AddPersistentListener(Call(page, &UserCenterPage::ShowPrivacy));
    AddListEntry("PermissionButton", &root, "用户协议", 70)
        ->onClick.AddPersistentListener(Call(page, &UserCenterPage::ShowPermission));
    AddListEntry("AboutUSButton", &root, "关于我们", -90)
        ->onClick.AddPersistentListener(Call(page, &UserCenterPage::ShowAboutUS));
    // This button, unlike the rows above, is kept in a field so the page can still reach it after
    // the build. Rows are 140 high and 160 apart, which leaves 20 between them.
    page->bindPhoneButton = AddListEntry("BindPhoneButton", &root, "绑定手机号", -250);
    page->bindPhoneButton->onClick.AddPersistentListener(Call(page, &UserCenterPage::ShowBindPhonePage));
    // Neither of these two builders makes further templates, so the nesting ends here.
    page->aboutUSPageTemplate = AboutUSPageTemplate();
    page->bindPhonePageTemplate = BindPhonePageTemplate();
    AddLoadingOverlay(root, page);
}

void BuildAboutUSPage(Node& root) {
    auto* page = SetUpPage<AboutUSPageController>(root, "关于我们");
    page->aboutUsButton = AddButton("AboutUsButton", &root, "", {300, 300}, {0, 480}, PAGE_GREEN);
    AddText("AppName", &root, "显微镜实验室", 60, {900, 110}, {0, 250}, PAGE_INK);
    page->appVersionText = AddText("AppVersionText", &root, "", 40, {900, 80}, {0, 150}, PAGE_HINT);
    // The two links use nothing of the page, so their listeners call AppInstance directly instead
    // of going through Call.
    AddLink("PrivacyButton", &root, "《隐私协议》", {-170, 20})
        ->onClick.AddPersistentListener([] { AppInstance::OpenPrivacyWeb(); });
    AddLink("PermissionButton", &root, "《用户协议》", {170, 20})
        ->onClick.AddPersistentListener([] { AppInstance::OpenPermissionWeb(); });
    ui::Text* ids = AddText("IdText", &root, "", 32, {960, 420}, {0, -320}, PAGE_INK);
    // With a fixed upper-left corner, added lines grow downwards and leave the first ones in
    // place. The area covers y -530 to -110.
    ids->alignment = ui::TextAnchor::UpperLeft;
    page->idText = ids;
    AddLoadingOverlay(root, page);
}

void BuildAccountSettingsPage(Node& root, const engine::Prefab& setupUserPageTemplate) {
    auto* page = SetUpPage<AccountSettingsPage>(root, AccountSettingsPage::TITLE);
    page->avatarImage = AddAvatar(&root, {0, 560});
    // Copied from the const argument, so the original stays available for the next build of this
    // page.
    page->setupUserPageTemplate = setupUserPageTemplate;
    page->logoffPageTemplate = LogoffPageTemplate();
    AddListEntry("ManageAccountButton", &root, "管理账号", 230)
        ->onClick.AddPersistentListener(Call(page, &AccountSettingsPage::ShowSetupUser));
    AddListEntry("LogoutButton", &root, "退出登录", 70)
        ->onClick.AddPersistentListener(Call(page, &AccountSettingsPage::Logout));
    AddListEntry("LogoffButton", &root, "注销账号", -90)
        ->onClick.AddPersistentListener(Call(page, &AccountSettingsPage::Logoff));

    // The row above calls Logout, while the button in this box calls DoLogout. Binding the row to
    // DoLogout would skip the question.
    Node* confirm = AddPanel("LogoutConfirmBox", &root, PAGE_DIM);
    confirm->AddComponent<ui::Button>();
    Node* dialog = AddRect("Dialog", confirm, {900, 520});
    AddImage(*dialog, PAGE_PAPER);
    AddText("MessageText", dialog, "确定要退出登录吗？", 48, {800, 200}, {0, 90}, PAGE_INK);
    AddButton("ConfirmButton", dialog, "退出登录", {720, 130}, {0, -140}, RED)
        ->onClick.AddPersistentListener(Call(page, &AccountSettingsPage::DoLogout));
    page->logoutConfirmBox = confirm;

    // The positive label comes before the negative one in the arguments, although the negative
    // button stands on the left.
    page->messageBox = AddMessageBox(root, "注销账号", "注销后账号及其全部数据将被删除且无法恢复，确定要注销吗？",
                                     "注销", "否");
    AddLoadingOverlay(root, page);
}

// Both modes; the login mode's template adds the consent tick with its
// agreement links and the consent dialog.
void BuildUserLoginPage(Node& root, bool withConsent) {
    auto* page = SetUpPage<UserLoginPageController>(root, "");
    // The bar's own title text, created empty by SetUpPage, serves as the page's topLogo.
    page->topLogo = root.Find("TopBar")->Find("Text")->GetComponent<ui::Text>();
    AddText("Tip", &root, "注销前请验证手机号，注销后账号数据将无法恢复", 36, {960, 80}, {0, 640}, PAGE_HINT);
    page->phoneInputField = AddField("PhoneInputField", &root, "请输入手机号", {900, 150}, {0, 450});
    // The field covers x -450 to 110 and the button beside it 130 to 450, so with a gap of 20 the
    // pair lines up with the 900-wide phone field above.
    page->verifyCodeInputField = AddField("VerifyCodeInputField", &root, "请输入验证码", {560, 150}, {-170, 250});
    page->getVerifyCodeButton = AddButton("GetVerifyCodeButton", &root, "获取验证码", {320, 150}, {290, 250}, PAGE_GREEN);
    page->reGetVerifyCodeButton = AddButton("ReGetVerifyCodeButton", &root, "重发验证码", {400, 80}, {250, 120},
                                            ui::Color::Clear());
    page->reGetVerifyCodeButton->node().Find("Text")->GetComponent<ui::Text>()->color = PAGE_GREEN;
    // The login and log-off buttons share one place and size, so just one of them can sensibly
    // show at a time. Both are built in either mode, and the choice between them isn't made here.
    page->loginButton = AddButton("LoginButton", &root, "登录", {900, 150}, {0, -80}, PAGE_GREEN);
    page->logoffButton = AddImageButton("LogoffButton", &root, "确认注销", {900, 150}, {0, -80}, RED);
    page->cancelButton = AddImageButton("CancelButton", &root, "取消", {900, 150}, {0, -280}, PAGE_GREY);
    // Without consent the page fields assigned in this branch are left untouched, so page code
    // used in both modes has to allow for them being unset.
    if (withConsent) {
        Node* notice = AddRect("LoginPrivacyAndPermissionNotify", &root, {960, 80}, {0, -300});
        ui::Toggle* box = AddToggle("PrivacyCheckBox", notice, "我已阅读并同意", {-300, 0});
        ui::RectTransform::Of(box->node()).sizeDelta.x = 360;
        AddLink("PrivacyButton", notice, "《隐私协议》", {100, 0})
            ->onClick.AddPersistentListener(Call(page, &UserLoginPageController::OnPrivacyButtonClick));
        AddLink("PermissionButton", notice, "《用户协议》", {360, 0})
            ->onClick.AddPersistentListener(Call(page, &UserLoginPageController::OnPermissionButtonClick));
        page->privacyCheckBox = box;
        page->loginPrivacyAndPermissionNotify = notice;
        // Built after the form, so it is drawn over it, and before the loading overlay, which has
        // to stay on top.
        page->privacyDialogController = BuildPrivacyDialog(&root);
    }
    AddLoadingOverlay(root, page);
}

void BuildBindPhonePage(Node& root) {
    // Naming the back control "BackButton" leaves it to the page, which receives it in backButton
    // on the next line. The two names must stay the same.
    auto* page = SetUpPage<BindPhonePageController>(root, "绑定手机号", "BackButton");
    page->backButton = root.Find("TopBar/BackButton")->GetComponent<ui::Button>();
    AddText("Tip", &root, "绑定手机号后可用手机号登录", 40, {960, 80}, {0, 640}, PAGE_HINT);
    page->phoneInput = AddField("PhoneInput", &root, "请输入手机号", {900, 150}, {0, 450});
    page->phoneInput->characterLimit = 11;
    page->phoneInput->contentType = ui::InputField::ContentType::IntegerNumber;
    page->bindPhoneButton = AddButton("BindPhoneButton", &root, "获取验证码", {900, 150}, {0, 230}, PAGE_GREEN);

    // The second step is an opaque full-screen panel on the same page: it covers the phone form,
    // top bar included. Its parts are children of the panel, so switching the panel on or off
    // switches the step.
    Node* panel = AddPanel("VerifyCodePage", &root, PAGE_PAPER);
    AddText("Title", panel, "输入验证码", 64, {900, 110}, {0, 620}, PAGE_INK);
    AddText("Tip", panel, "验证码已发送至", 36, {900, 70}, {0, 520}, PAGE_HINT);
    page->phoneText = AddText("PhoneText", panel, "", 44, {900, 70}, {0, 450}, PAGE_INK);
    EditText* code = AddField("VerifyCodeInput", panel, "", {900, 150}, {0, 250});
    code->contentType = ui::InputField::ContentType::IntegerNumber;
    // The cells show the digits; the field itself only takes them.
    code->textComponent->node().SetActive(false);
    code->placeholder->node().SetActive(false);
    // Cleared and not switched off, so the field keeps a graphic that can be hit.
    code->targetGraphic->color = ui::Color::Clear();
    // The cells' group has the field's own size, 900 x 150, and is centred on it, so the digits
    // appear exactly where the field lies.
    AddVerifyCodeCells(&code->node());
    page->verifyCodeInput = code;
    page->reGetVerifyCodeButton = AddButton("ReGetVerifyCodeButton", panel, "重新获取验证码", {500, 90}, {0, 60},
                                            ui::Color::Clear());
    page->reGetVerifyCodeButton->node().Find("Text")->GetComponent<ui::Text>()->color = PAGE_GREEN;
    // Has the size and place of the page's back button, which sits at (-440, 0) in a bar centred
    // at 885, so the way back stays in one spot in both steps.
    page->closeVerifyCodePageButton = AddButton("CloseVerifyCodePageButton", panel, "关闭", {160, 110}, {-440, 885},
                                                PAGE_GREY);
    page->verifyCodePage = panel;

    // Comes after the code panel, so the message is drawn over either step.
    Node* fail = AddPanel("FailDialog", &root, PAGE_DIM);
    // Fills the screen, in line with the hint that a tap anywhere closes the dialog.
    fail->AddComponent<ui::Button>();
    Node* dialog = AddRect("Dialog", fail, {900, 420});
    AddImage(*dialog, PAGE_PAPER);
    AddText("MessageText", dialog, "该手机号已绑定其他账号，请换一个手机号", 44, {800, 200}, {0, 60}, PAGE_INK);
    AddText("Hint", dialog, "点击任意处关闭", 34, {800, 80}, {0, -120}, PAGE_HINT);
    page->failDialog = fail;
    AddLoadingOverlay(root, page);
}

}  // namespace

engine::Prefab UserHomePageTemplate() { return engine::Prefab("UserHomePage", BuildUserHomePage); }

engine::Prefab UserCenterPageTemplate() { return engine::Prefab("UserCenterPage", BuildUserCenterPage); }

engine::Prefab AboutUSPageTemplate() { return engine::Prefab("AboutUSPage", BuildAboutUSPage); }

engine::Prefab AccountSettingsPageTemplate(engine::Prefab setupUserPageTemplate) {
    // The lambda owns the template moved into it and passes it on by const reference, so one
    // prefab can build the page more than once.
    return engine::Prefab("AccountSettingsPage", [setupUserPageTemplate = std::move(setupUserPageTemplate)](
                                                     Node& root) { BuildAccountSettingsPage(root, setupUserPageTemplate); });
}

engine::Prefab LogoffPageTemplate() {
    // Account deletion reuses the login form without its consent part, under a prefab name of its
    // own.
    return engine::Prefab("LogoffPage", [](Node& root) { BuildUserLoginPage(root, false); });
}

engine::Prefab UserLoginPageTemplate() {
    return engine::Prefab("UserLoginPage", [](Node& root) { BuildUserLoginPage(root, true); });
}

engine::Prefab BindPhonePageTemplate() { return engine::Prefab("BindPhonePage", BuildBindPhonePage); }

}  // namespace ktplox::scenes
