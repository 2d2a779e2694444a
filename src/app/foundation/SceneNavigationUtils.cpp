/*
 * Moves between the app's two scenes, with checks on the way to the laboratory. EnterLabSceneAsync
 * starts or joins one shared task; that task checks the user, loads the specimen list if needed
 * and, once it is there, calls EnterLab to start the scene load. The start-up mode and the task
 * are static, so they outlive a scene change.
 */
#include "app/foundation/SceneNavigationUtils.h"

#include <utility>

#include "app/account/UserManager.h"
#include "app/foundation/AppLogger.h"
#include "app/foundation/BridgeUtils.h"
#include "app/foundation/LocalizationManager.h"
#include "app/laboratory/SpecimenManager.h"
#include "app/widgets/IWidgetsPage.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneManager.h"

namespace ktplox {

void SceneNavigationUtils::LoadStartupScene(StartupMode mode) {
    // Stored before the load begins, because the new scene's controller reads it when it starts.
    _enterStartupSceneMode = mode;
    LoadSceneInBackground(SPLASH_SCENE_NAME);
}

engine::Task<void> SceneNavigationUtils::EnterLabSceneAsync(IWidgetsPage* page) {
    if (_enteringLab.IsValid() && !_enteringLab.IsCompleted()) {
        // A joining call's page is ignored; only the first caller's page shows the overlay.
        return _enteringLab;
    }
    _enteringLab = LoadAndEnterLab(page);
    return _enteringLab;
}

engine::Task<void> SceneNavigationUtils::LoadAndEnterLab(IWidgetsPage* page) {
    if (!VerifyUser()) {
        co_return;
    }
    const auto user = UserManager::Manager().CurrentUser();
    SpecimenManager& specimens = SpecimenManager::Manager();
    if (!specimens.IsLoadedFor(user->UserId)) {
        // A page that is a component may be destroyed while the list loads.
        auto* component = dynamic_cast<engine::Component*>(page);
        const engine::Ref<engine::Component> pageAlive(component);
        if (page) {
            page->ShowLoading();
        }
        // The load reports its own failures and never fails to its caller.
        co_await specimens.LoadAsync(user);
        // For a page that is no component there is no way to tell whether it still exists, so it
        // must outlive the load.
        if (page && (!component || pageAlive)) {
            page->HideLoading();
        }
    }
    // Asked again, since a failed load also returns normally.
    if (specimens.IsLoadedFor(user->UserId)) {
        EnterLab();
    } else {
        BridgeUtils::ShowToast("加载标本列表失败");
    }
}

bool SceneNavigationUtils::VerifyUser() {
    if (!UserManager::Manager().CurrentUser()) {
        BridgeUtils::ShowToast(LocalizationManager::Manager().GetString("error_unlogin_user", "用户未登录，无法继续使用"));
        return false;
    }
    return true;
}

void SceneNavigationUtils::EnterLab() {
    // Checked again because the user may have logged out during the load.
    if (VerifyUser()) {
        LoadSceneInBackground(OBSERVATORY_SCENE_NAME);
    }
}

void SceneNavigationUtils::Reset() {
    _enterStartupSceneMode = StartupMode::AppStartup;
    _enteringLab = {};
}

// Not awaited: a failed load reaches the platform log.
void SceneNavigationUtils::LoadSceneInBackground(std::string name) { engine::SceneManager::LoadSceneAsync(std::move(name)); }

}  // namespace ktplox
