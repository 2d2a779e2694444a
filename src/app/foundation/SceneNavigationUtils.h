#pragma once

#include <string>

#include "engine/core/Task.h"

namespace ktplox {

class IWidgetsPage;

// Switches between the start-up scene and the laboratory and remembers how
// the start-up scene is entered, for its controller to read when it starts.
// Main thread.
class SceneNavigationUtils {
public:
    enum class StartupMode { AppStartup = 0, FromLaboratoryScene = 1, FromLogout = 2, FromLogoff = 3 };

    static constexpr const char* SPLASH_SCENE_NAME = "SplashScene";
    static constexpr const char* OBSERVATORY_SCENE_NAME = "ObservatoryScene";

    static StartupMode EnterStartupSceneMode() { return _enterStartupSceneMode; }

    static void LoadStartupScene(StartupMode mode);
    // Loads the current user's specimen list when it is not loaded for that
    // user (page, when given, shows its loading overlay meanwhile), then
    // enters the laboratory; with no specimens a toast, and the scene stays.
    // A call while one runs joins it, so the laboratory is loaded once.
    static engine::Task<void> EnterLabSceneAsync(IWidgetsPage* page = nullptr);
    // False, with a toast, when nobody is logged in.
    static bool VerifyUser();
    static void EnterLab();

    // Back to the state of a new process; for tests.
    static void Reset();

private:
    static engine::Task<void> LoadAndEnterLab(IWidgetsPage* page);
    static void LoadSceneInBackground(std::string name);

    static inline StartupMode _enterStartupSceneMode = StartupMode::AppStartup;
    static inline engine::Task<void> _enteringLab;
};

}  // namespace ktplox
