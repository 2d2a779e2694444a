#pragma once

#include <functional>

#include "engine/core/Task.h"

namespace ktplox {

class IWidgetsPage;

// Where the account pages leave their scene for: the start-up scene after a
// logout or log-off, the laboratory from the user home. Scene navigation
// installs the two ways on start; until then a call is logged as an error
// and nothing changes.
class AccountNavigation {
public:
    // The start-up scene's entry modes the account pages use.
    enum class StartupMode { FromLogout = 2, FromLogoff = 3 };

    static inline std::function<void(StartupMode)> startupSceneLoader;
    static inline std::function<engine::Task<void>(IWidgetsPage*)> laboratoryEntry;

    static void LoadStartupScene(StartupMode mode);
    // Loads the user's specimen list when needed (the page shows its loading
    // overlay meanwhile), then enters the laboratory. Runs on without being
    // awaited; throws only when the entry cannot start.
    static void EnterLabSceneAsync(IWidgetsPage* page);
};

}  // namespace ktplox
