/*
 * Measures how long the app stays in the background and passes that to the analytics heartbeat. A
 * pause stamps its start time in AppInstance, the next gain of focus turns the stamp into a
 * duration on ReportManager, and Update hands over the current background flag.
 */
#include "app/foundation/BaseSceneController.h"

#include "app/foundation/AppInstance.h"
#include "app/foundation/AppLogger.h"
#include "app/foundation/ReportManager.h"
#include "engine/core/Application.h"

namespace ktplox {

void BaseSceneController::OnEnable() {
    _pauseSubscription = engine::Application::PauseChanged().Add([this](bool paused) { OnApplicationPause(paused); });
    _focusSubscription = engine::Application::FocusChanged().Add([this](bool focused) { OnApplicationFocus(focused); });
}

// The handlers capture this, so they must be removed before the component goes away.
void BaseSceneController::OnDisable() {
    engine::Application::PauseChanged().Remove(_pauseSubscription);
    engine::Application::FocusChanged().Remove(_focusSubscription);
}

void BaseSceneController::OnApplicationPause(bool paused) {
    if (!paused) {
        return;
    }
    AppLogger::Default().Info("app enter background");
    _inBackground = true;
    AppInstance::EnterBackgroundTime = AppInstance::CurrentTimestamp();
    ReportManager::Manager().backgroundTime = 0;
}

void BaseSceneController::OnApplicationFocus(bool focused) {
    if (!focused) {
        return;
    }
    AppLogger::Default().Info("app enter foreground");
    _inBackground = false;
    // Zero means no pause was stamped, so backgroundTime keeps its earlier value. A pause at 100
    // and focus at 130 give 30.
    if (AppInstance::EnterBackgroundTime > 0) {
        ReportManager::Manager().backgroundTime = AppInstance::CurrentTimestamp() - AppInstance::EnterBackgroundTime;
    }
    AppInstance::EnterBackgroundTime = 0;
}

void BaseSceneController::Update() { ReportManager::Manager().SceneUpdate(_inBackground); }

}  // namespace ktplox
