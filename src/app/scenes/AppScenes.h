#pragma once

#include "engine/core/Prefab.h"
#include "engine/core/Scene.h"

namespace ktplox {
class NewPrivacyDialogController;
}

namespace ktplox::scenes {

// Registers every scene of the app with the scene manager.
void RegisterAppScenes();

// "SplashScene": the splash, the consent dialog, the loading overlay, the
// one-tap simulator and the page stack, on the controller node
// "SplashSceneController".
void BuildSplashScene(engine::Scene& scene);
// The consent dialog of the launch and of the login pages, over the whole
// parent, shown.
NewPrivacyDialogController* BuildPrivacyDialog(engine::Node* parent);
// The login choice page.
engine::Prefab WXLoginPageTemplate();
// The campaign page.
engine::Prefab GuideScenePageTemplate();

// "ObservatoryScene": the bench switcher with the tour's marks, and the
// three benches ("ExperimentBench" with its "Observatory", "WorkBench",
// "TeachingDesk"), each with its page stack, shell and canvas: top bar,
// specimen button and panel, message box, quit box, loading overlay.
void BuildObservatoryScene(engine::Scene& scene);

// "StartupRoom": a small 3-D room where the character "Room/Player" walks
// to the microscope when it is tapped, with a top bar, a more menu, a page
// stack on "StartupController" and the hint "Canvas/StartupGuide". No code
// of the app loads it.
inline constexpr const char* STARTUP_ROOM_SCENE_NAME = "StartupRoom";
void BuildStartupRoomScene(engine::Scene& scene);

}  // namespace ktplox::scenes
