/*
 * Completes the campaign request on the spot: LoadAsync stamps the time, sets the completion flag
 * and returns an already completed task.
 */
#include "app/startup/NoCampaignService.h"

#include "app/account/UserManager.h"
#include "app/foundation/AppInstance.h"

namespace ktplox {

bool NoCampaignService::NeedShow() const { return !UserManager::Manager().CurrentUser(); }

engine::Task<void> NoCampaignService::LoadAsync() {
    _startLoadTime = AppInstance::CurrentTimestamp();
    _requestDataComplete = true;
    return engine::CompletedTask();
}

}  // namespace ktplox
