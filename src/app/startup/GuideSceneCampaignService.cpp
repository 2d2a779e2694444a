#include "app/startup/GuideSceneCampaignService.h"

#include "app/startup/StartupPages.h"

namespace ktplox {

engine::Task<void> GuideSceneCampaignService::LoadAsync() {
    // Nothing waits on the request: the launch polls RequestDataComplete.
    _manager.LoadAsync();
    return engine::CompletedTask();
}

bool GuideSceneCampaignService::ApplyTo(ICampaignPage& page) {
    if (!_manager.Showable()) {
        return false;
    }
    page.SceneData = _manager.GuideSceneData();
    return true;
}

}  // namespace ktplox
