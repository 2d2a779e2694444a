#include "app/account/AccountNavigation.h"

#include <stdexcept>

#include "app/foundation/AppLogger.h"

namespace ktplox {

void AccountNavigation::LoadStartupScene(StartupMode mode) {
    if (!startupSceneLoader) {
        AppLogger::Default().Error("no start-up scene to load");
        return;
    }
    startupSceneLoader(mode);
}

void AccountNavigation::EnterLabSceneAsync(IWidgetsPage* page) {
    if (!laboratoryEntry) {
        throw std::logic_error("no laboratory to enter");
    }
    // Runs on by itself; its own failures end in its toasts.
    laboratoryEntry(page);
}

}  // namespace ktplox
