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

// "ObservatoryScene": the bench switcher with the tour's marks, and the
// three benches ("ExperimentBench" with its "Observatory", "WorkBench",
// "TeachingDesk"), each with its page stack, shell and canvas: top bar,
// specimen button and panel, message box, quit box, loading overlay.
void BuildObservatoryScene(engine::Scene& scene);

}  // namespace ktplox::scenes
