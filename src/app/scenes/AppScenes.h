#pragma once

#include "engine/core/Prefab.h"
#include "engine/core/Scene.h"

namespace ktplox::scenes {

// Registers every scene of the app with the scene manager.
void RegisterAppScenes();

// "SplashScene": the splash, the consent dialog, the loading overlay, the
// one-tap simulator and the page stack, on the controller node
// "SplashSceneController".
void BuildSplashScene(engine::Scene& scene);
// The login choice page.
engine::Prefab WXLoginPageTemplate();
// The campaign page.
engine::Prefab GuideScenePageTemplate();

// "ObservatoryScene": the laboratory's frame with the current specimen and
// the quit question.
void BuildObservatoryScene(engine::Scene& scene);

}  // namespace ktplox::scenes
