/*
 * Runs the account page's three flows: editing the profile, logging out and logging off. The last
 * two both finish in LeaveForStartupScene, whose _isLeaving flag lets one departure through. The
 * callbacks hold a Ref to this page and test it before use, since the events and buttons they sit
 * on belong to other objects. A user update from UserManager reloads the avatar, and OnDestroy
 * takes that subscription back.
 */
#include "app/account/AccountSettingsPage.h"

#include <optional>

#include "app/account/UserLoginPageController.h"
#include "app/account/UserManager.h"
#include "app/foundation/ReportManager.h"
#include "app/foundation/SceneNavigationUtils.h"
#include "app/startup/StartupPages.h"
#include "app/widgets/TopBarController.h"
#include "app/widgets/UINodeUtils.h"
#include "app/widgets/WidgetsController.h"

namespace ktplox {
namespace {

ReportManager& Reports() { return ReportManager::Manager(); }

}  // namespace

void AccountSettingsPage::Start() {
    BasePageController::Start();
    if (TopBarController* bar = topBar.Get()) {
        bar->title = TITLE;
    }
    _userInfoUpdate = UserManager::Manager().onUserInfoUpdate.Add(
        [self = engine::Ref<AccountSettingsPage>(this)](const std::shared_ptr<UserInfo>& user) {
            if (self) {
                self->OnUserInfoUpdate(user);
            }
        });
    RefreshAvatar();
    UINodeUtils::UpdateNodeActive(logoutConfirmBox.Get(), false);
    UINodeUtils::UpdateNodeActiveForComponent(messageBox.Get(), false);
    Reports().ReportAction(ReportManager::Action::AccountSettings);
}

void AccountSettingsPage::OnDestroy() {
    // The subscriptions go before the base teardown, so that no user update or box answer reaches
    // a page that is half taken down.
    UserManager::Manager().onUserInfoUpdate.Remove(_userInfoUpdate);
    if (MessageBoxController* box = messageBox.Get()) {
        box->onMessageBoxAction.Remove(_logoffAnswer);
    }
    BasePageController::OnDestroy();
}

void AccountSettingsPage::OnUserInfoUpdate(const std::shared_ptr<UserInfo>&) { RefreshAvatar(); }

// Without a logged-in user the id is empty. _avatar is built with ClearPicture, so an id that
// yields no picture empties the image instead of leaving the former one there.
void AccountSettingsPage::RefreshAvatar() {
    const std::shared_ptr<UserInfo>& user = UserManager::Manager().CurrentUser();
    StartTask(_avatar.Load(avatarImage, user ? user->AvatarId : ""));
}

void AccountSettingsPage::ShowSetupUser() {
    Reports().ReportAction(ReportManager::Action::ClickManagerUserAccount);
    if (!setupUserPageTemplate.IsValid()) {
        return;
    }
    engine::Node* page = engine::Instantiate(setupUserPageTemplate);
    if (auto* setup = page->GetComponent<ISetupUserInfoPage>()) {
        // Subscribed before the page is pushed, so that the finish is heard however soon it comes.
        setup->onSetupFinish.Add([self = engine::Ref<AccountSettingsPage>(this)] {
            if (self) {
                self->Popup();
            }
        });
    }
    PushPage(page, true);
}

void AccountSettingsPage::Logout() {
    Reports().ReportAction(ReportManager::Action::ClickLogout);
    engine::Node* box = logoutConfirmBox.Get();
    if (!box) {
        return;
    }
    box->SetActive(true);
    UINodeUtils::UpdateButton(box, std::nullopt, [self = engine::Ref<AccountSettingsPage>(this)] {
        if (self) {
            self->HideLogoutConfirmBox();
        }
    });
}

void AccountSettingsPage::HideLogoutConfirmBox() { UINodeUtils::UpdateNodeActive(logoutConfirmBox.Get(), false); }

// Tests the flag itself although LeaveForStartupScene does too: that later test would stop a
// second scene load, but not a second UserManager logout.
void AccountSettingsPage::DoLogout() {
    if (_isLeaving) {
        return;
    }
    UserManager::Manager().Logout();
    LeaveForStartupScene(false);
}

void AccountSettingsPage::Logoff() {
    Reports().ReportAction(ReportManager::Action::Logoff);
    MessageBoxController* box = messageBox.Get();
    if (!box) {
        return;
    }
    // Pressed again while the question is open: still one answer to act on.
    box->onMessageBoxAction.Remove(_logoffAnswer);
    _logoffAnswer = box->onMessageBoxAction.Add([self = engine::Ref<AccountSettingsPage>(this)](bool logoff) {
        if (self) {
            self->OnLogoffMessageBoxClick(logoff);
        }
    });
    box->node().SetActive(true);
}

// A yes alone does not leave the scene; the departure waits for onLogoffFinish from the
// verification page.
void AccountSettingsPage::OnLogoffMessageBoxClick(bool logoff) {
    if (!logoff || !logoffPageTemplate.IsValid()) {
        return;
    }
    engine::Node* page = engine::Instantiate(logoffPageTemplate);
    if (auto* verification = page->GetComponent<UserLoginPageController>()) {
        verification->isForLoggedIn = false;
        verification->onLogoffFinish.Add([self = engine::Ref<AccountSettingsPage>(this)] {
            if (self) {
                self->LeaveForStartupScene(true);
            }
        });
    }
    PushPage(page, true);
}

void AccountSettingsPage::LeaveForStartupScene(bool logoff) {
    if (_isLeaving) {
        return;
    }
    // Set before the load, so a call made while it runs is turned away. The flag is not reset, so
    // one page object leaves just once.
    _isLeaving = true;
    SceneNavigationUtils::LoadStartupScene(logoff ? SceneNavigationUtils::StartupMode::FromLogoff
                                                  : SceneNavigationUtils::StartupMode::FromLogout);
}

}  // namespace ktplox
