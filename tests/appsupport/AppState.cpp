/*
 * Returns the app's process-wide services to their starting state in one sweep, so a test meets
 * nothing that an earlier one left behind. AppStateGuard calls it from its destructor, which ties
 * the reset to the end of a fixture. A service that keeps state for the process needs its own line
 * here, or that state reaches the next test.
 */
#include "appsupport/AppState.h"

#include "app/account/UserHomePageController.h"
#include "app/account/UserManager.h"
#include "app/foundation/AppInstance.h"
#include "app/foundation/AppLogger.h"
#include "app/foundation/BridgeUtils.h"
#include "app/foundation/CacheManager.h"
#include "app/foundation/DecodedTextureCache.h"
#include "app/foundation/LocalizationManager.h"
#include "app/foundation/ReportManager.h"
#include "app/foundation/SceneNavigationUtils.h"
#include "app/laboratory/BaseLaboratoryController.h"
#include "app/laboratory/SpecimenManager.h"
#include "app/startup/GuideSceneDataManager.h"
#include "app/startup/StartupServices.h"
#include "app/teaching/QAManager.h"
#include "app/track/TrackManager.h"

namespace ktplox::testing {

void AppState::Reset() {
    AppInstance::ResetForTests();
    BridgeUtils::ResetForTests();
    AppLogger::ResetForTests();
    ReportManager::ResetForTests();
    UserManager::ResetForTests();
    SpecimenManager::ResetForTests();
    CacheManager::ResetForTests();
    TrackManager::ResetForTests();
    LocalizationManager::ResetForTests();
    QAManager::ResetForTests();
    GuideSceneDataManager::ResetForTests();
    DecodedTextureCache::Shared().Clear();
    SceneNavigationUtils::Reset();
    BaseLaboratoryController::ResetForTests();
    UserHomePageController::ResetUserMessageShown();
    StartupServices::SetCampaign(nullptr);
    StartupServices::SetResources(nullptr);
    // Last, so the app services above are reset while the engine state they ran on is still in
    // place.
    engine::testing::ProcessState::Reset();
}

}  // namespace ktplox::testing
