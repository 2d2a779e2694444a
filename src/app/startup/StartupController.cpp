/*
 * Start closes the popup menu, wires its two buttons and the back key, and starts the routine that
 * shows the guide node after a delay. Both account pages open through ShowPageFrom, which closes
 * the menu and pushes the template on the widgets controller found in Start. No page can therefore
 * open before Start has run. OnDestroy gives the back-key subscription back to the same
 * controller.
 */
#include "app/startup/StartupController.h"

#include "app/account/UserManager.h"
#include "app/foundation/ReportManager.h"
#include "app/foundation/SceneNavigationUtils.h"
#include "app/widgets/UINodeExtensions.h"
#include "app/widgets/UINodeUtils.h"
#include "app/widgets/WidgetsController.h"
#include "engine/ui/Button.h"

namespace ktplox {
namespace {

void LoadStartupScene() {
    SceneNavigationUtils::LoadStartupScene(SceneNavigationUtils::StartupMode::FromLaboratoryScene);
}

}  // namespace

void StartupController::Start() {
    ReportManager::Manager().ReportAction(ReportManager::Action::StartupScene);
    _widgetsManager = node().GetComponent<WidgetsController>();
    if (_widgetsManager) {
        _backSubscription = _widgetsManager->onBackPressed.Add([] {
            LoadStartupScene();
            return true;
        });
    }
    // The user is looked up once, here: with nobody logged in the more button stays hidden, and
    // nothing in this class checks again later.
    UINodeUtils::UpdateNodeActive(topBarMoreButton.Get(), UserManager::Manager().CurrentUser() != nullptr);
    UINodeUtils::UpdateNodeActive(popupMenu.Get(), false);
    // The callback holds its own copy of the menu reference, so it does not reach through the
    // controller.
    UINodeExtensions::SetUIButton(popupMenu.Get(), [menu = popupMenu] { UINodeUtils::UpdateNodeActive(menu.Get(), false); });
    if (engine::Node* background = popupMenu ? popupMenu->Find("MenuBackground") : nullptr) {
        if (auto* button = UINodeExtensions::FindChildComponent<engine::ui::Button>(background, "AccountSettings")) {
            button->onClick.AddListener([this] { ShowAccountSettings(); });
        }
        if (auto* button = UINodeExtensions::FindChildComponent<engine::ui::Button>(background, "UserCenter")) {
            button->onClick.AddListener([this] { ShowUserCenter(); });
        }
    }
    _guideRoutine = StartRoutine(ShowGuideIfNeed());
}

void StartupController::OnDestroy() {
    if (_widgetsManager) {
        _widgetsManager->onBackPressed.Remove(_backSubscription);
    }
}

engine::Routine StartupController::ShowGuideIfNeed() {
    co_await engine::Seconds(GUIDE_DELAY_SECONDS);
    // The node is tested after the wait, because it may have gone or been shown in the meantime.
    if (guideNode && !guideNode->activeSelf()) {
        guideNode->SetActive(true);
    }
}

void StartupController::OnTopBarBackClick() { LoadStartupScene(); }

void StartupController::OnMoreButtonClick() {
    // Opening the menu within the first 2 seconds cancels the pending hint; a hint that already
    // shows stays.
    StopGuideRoutine();
    UINodeUtils::UpdateNodeActive(popupMenu.Get(), true);
}

void StartupController::StopGuideRoutine() {
    _guideRoutine.Stop();
    _guideRoutine = {};
}

void StartupController::ShowAccountSettings() { ShowPageFrom(accountSettingsPageTemplate); }

void StartupController::ShowUserCenter() { ShowPageFrom(userCenterPageTemplate); }

void StartupController::ShowPageFrom(const engine::Prefab& pageTemplate) {
    UINodeUtils::UpdateNodeActive(popupMenu.Get(), false);
    if (_widgetsManager && pageTemplate.IsValid()) {
        _widgetsManager->PushPageFromTemplate(pageTemplate, true);
    }
}

}  // namespace ktplox
