/*
 * Shows the user's avatar and opens the statement, about and binding pages. The current user is
 * asked from UserManager at each refresh, not kept, so the binding button follows a change of
 * account or phone state. Start sets the page up once, and OnEnable repeats only the button's
 * part.
 */
#include "app/account/UserCenterPage.h"

#include <memory>

#include "app/account/UserManager.h"
#include "app/foundation/AppInstance.h"
#include "app/foundation/ReportManager.h"
#include "app/widgets/TopBarController.h"
#include "app/widgets/UINodeUtils.h"
#include "app/widgets/WidgetsController.h"
#include "engine/core/Application.h"

namespace ktplox {

void UserCenterPage::Start() {
    BasePageController::Start();
    if (TopBarController* bar = topBar.Get()) {
        bar->title = TITLE;
    }
    // Opened without a login (a start-up room left open after a log-off),
    // the page shows the logged-out state.
    if (const std::shared_ptr<UserInfo>& user = UserManager::Manager().CurrentUser()) {
        StartTask(_avatar.Load(avatarImage, user->AvatarId));
    }
    ReportManager::Manager().ReportAction(ReportManager::Action::UserService);
    UpdateBindPhoneButton();
}

void UserCenterPage::OnEnable() {
    // Back from the binding page, which may have bound the phone.
    if (isStarted) {
        // The isStarted test leaves the first refresh to Start, which makes it after its own
        // setup.
        UpdateBindPhoneButton();
    }
}

void UserCenterPage::UpdateBindPhoneButton() {
    const std::shared_ptr<UserInfo>& user = UserManager::Manager().CurrentUser();
    const bool editor = engine::Application::Platform() == engine::RuntimePlatform::Editor;
    // A null user ends the test before IsPhoneBinded is read. A user with a bound phone sees the
    // button in the editor only.
    UINodeUtils::UpdateNodeActiveForComponent(bindPhoneButton.Get(), user && (!user->IsPhoneBinded || editor));
}

void UserCenterPage::ShowPrivacy() { AppInstance::OpenPrivacyWeb(); }

void UserCenterPage::ShowPermission() { AppInstance::OpenPermissionWeb(); }

void UserCenterPage::ShowAboutUS() {
    if (aboutUSPageTemplate.IsValid()) {
        PushPage(engine::Instantiate(aboutUSPageTemplate), true);
    }
}

void UserCenterPage::ShowBindPhonePage() {
    if (WidgetsController* stack = widgetsController.Get()) {
        stack->PushPageFromTemplate(bindPhonePageTemplate, true);
    }
}

}  // namespace ktplox
