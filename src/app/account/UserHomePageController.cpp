/*
 * Fills the home page from the current user record and passes the page's events on. Start shows
 * the record and subscribes to later changes, and OnEnable shows it again when the page returns;
 * these paths meet in UpdateUserInfo. Messages from the web-view dialog arrive by name through the
 * handlers registered in Awake: a result is logged and reported, while a deep link is reported and
 * then sent on to another node. The subscription taken in Start has to be given back in OnDestroy.
 */
#include "app/account/UserHomePageController.h"

#include <optional>

#include "app/account/UserManager.h"
#include "app/foundation/AppInstance.h"
#include "app/foundation/AppLogger.h"
#include "app/foundation/BridgeUtils.h"
#include "app/foundation/BussinessReport.h"
#include "app/foundation/ReportManager.h"
#include "app/foundation/SceneNavigationUtils.h"
#include "app/widgets/TopBarController.h"
#include "app/widgets/WidgetsController.h"

namespace ktplox {
namespace {

constexpr std::int32_t ENTER_APP = 0;
constexpr std::int32_t ENTER_APP_FAILED = 1;
constexpr std::int32_t LOGOUT = 5;

// To the node and each of its ancestors, as a message to whichever of their
// components handles it.
void SendMessageUpwards(engine::Node& from, const std::string& method, const std::string& text) {
    // Handling the message does not stop the climb: the components of the ancestors still get it,
    // after those of the nodes below them.
    for (engine::Node* node = &from; node; node = node->parent()) {
        for (engine::Component* component : node->GetComponents<engine::Component>()) {
            component->ReceiveMessage(method, text);
        }
    }
}

}  // namespace

void UserHomePageController::Awake() {
    RegisterMessageHandler(ON_DEEP_LINK_MESSAGE, [this](const std::string& text) { OnDeepLinkMessage(text); });
    RegisterMessageHandler(ON_WEB_VIEW_DIALOG_RESULT,
                           [this](const std::string& text) { OnWebViewDialogResult(text); });
}

void UserHomePageController::Start() {
    BasePageController::Start();
    UpdateUserInfo(UserManager::Manager().CurrentUser());
    // The handler tests its Ref first, so an update that finds the page gone does nothing. The
    // returned subscription is the key OnDestroy needs to remove the handler.
    _userInfoUpdate = UserManager::Manager().onUserInfoUpdate.Add(
        [self = engine::Ref<UserHomePageController>(this)](const std::shared_ptr<UserInfo>& user) {
            if (self) {
                self->UpdateUserInfo(user);
            }
        });
    ShowUserMessage();
    ReportManager::Manager().ReportAction(ReportManager::Action::UserHome);
}

void UserHomePageController::OnEnable() {
    // Shown again by the page stack.
    if (isStarted) {
        // Skipped before Start has run, because Start does the same fill itself.
        UpdateUserInfo(UserManager::Manager().CurrentUser());
    }
}

void UserHomePageController::OnDestroy() {
    BasePageController::OnDestroy();
    UserManager::Manager().onUserInfoUpdate.Remove(_userInfoUpdate);
}

// A null user leaves the texts and the picture as they are. The title bar and the nickname are
// optional, and a missing one does not hold up the rest.
void UserHomePageController::UpdateUserInfo(const std::shared_ptr<UserInfo>& user) {
    if (!user) {
        return;
    }
    // The description can change with a state refresh while the bar shows.
    if (TopBarController* bar = topBar.Get()) {
        bar->SetTitle(user->UserDesc);
    }
    if (engine::ui::Text* nickname = nicknameText.Get()) {
        nickname->SetText(user->Nickname);
    }
    StartTask(_avatar.Load(avatarImage, user->AvatarId));
}

void UserHomePageController::ShowUserMessage() {
    const std::optional<UserMessage> campaign = UserManager::Manager().Campaign();
    // Without a campaign the flag stays false, so one that turns up later can still be shown by
    // the next home page to start.
    if (!campaign || _isUserMessageShown) {
        return;
    }
    ReportManager::Manager().ReportAction(ReportManager::Action::UserMessageNotify);
    const std::shared_ptr<UserInfo>& user = UserManager::Manager().CurrentUser();
    // The page's own node goes along as the receiver of the dialog's messages, which is why Awake
    // registers their names on this component.
    BridgeUtils::OpenWebViewDialog(user ? user->UserDesc : "", campaign->popupURL, false, node());
    _isUserMessageShown = true;
}

void UserHomePageController::OnEnterAppClick() {
    // The try covers what is thrown while the entry is being started, so ENTER_APP stands for an
    // entry under way, not for an arrival in the laboratory.
    try {
        // Runs on by itself; its failures end in its own toasts.
        SceneNavigationUtils::EnterLabSceneAsync(this);
        BussinessReport::Reporter().UserHomeAction(ENTER_APP);
    } catch (...) {
        BussinessReport::Reporter().UserHomeAction(ENTER_APP_FAILED);
    }
}

void UserHomePageController::OnLogoutButtonClick() {
    BussinessReport::Reporter().UserHomeAction(LOGOUT);
    // Held first: the handlers may push a page, and the pop destroys this one.
    const engine::Ref<WidgetsController> stack = widgetsController;
    onLogoutClick.Invoke();
    if (stack) {
        stack->PopPage(&node());
    }
}

void UserHomePageController::OnDeepLinkMessage(const std::string& text) {
    // Reported before the receiver is looked up, so a link counts even when there is no receiver
    // and it goes no further.
    BussinessReport::Reporter().CampaigWebDialogDeepLinkResult(text);
    if (engine::Node* receiver = AppInstance::DeepLinkReceiver().Get()) {
        SendMessageUpwards(*receiver, HANDLE_DEEP_LINK_MESSAGE, text);
    }
}

void UserHomePageController::OnWebViewDialogResult(const std::string& text) {
    AppLogger::Default().Verbose("receive web dialog result: " + text);
    BussinessReport::Reporter().CampaigWebDialogResult(text);
}

}  // namespace ktplox
