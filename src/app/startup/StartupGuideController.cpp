/*
 * Start shows the node while the stored flag is false or absent, and hides it once set.
 */
#include "app/startup/StartupGuideController.h"

#include "app/foundation/AppPrefs.h"

namespace ktplox {

void StartupGuideController::MarkStartupGuideComplete() { AppPrefs::PutBoolean(IS_STARTUP_GUIDE_SHOW, true); }

void StartupGuideController::Start() { node().SetActive(!AppPrefs::GetBoolean(IS_STARTUP_GUIDE_SHOW, false)); }

}  // namespace ktplox
