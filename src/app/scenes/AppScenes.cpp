/*
 * Pairs three scene names with the functions that build them; only the function is handed over
 * here, so the call itself lays out no nodes.
 */
#include "app/scenes/AppScenes.h"

#include "app/foundation/SceneNavigationUtils.h"
#include "engine/core/SceneManager.h"

namespace ktplox::scenes {

void RegisterAppScenes() {
    engine::SceneManager::RegisterScene(SceneNavigationUtils::SPLASH_SCENE_NAME, BuildSplashScene);
    engine::SceneManager::RegisterScene(SceneNavigationUtils::OBSERVATORY_SCENE_NAME, BuildObservatoryScene);
    engine::SceneManager::RegisterScene(STARTUP_ROOM_SCENE_NAME, BuildStartupRoomScene);
}

}  // namespace ktplox::scenes
