/*
 * Lets the launch use a GuideSceneDataManager through ICampaignService. LoadAsync returns a
 * completed task while the request may still run, so callers poll RequestDataComplete before they
 * rely on ApplyTo.
 */
#pragma once

#include "app/startup/GuideSceneDataManager.h"
#include "app/startup/ICampaignService.h"

namespace ktplox {

// The launch's view of the campaign material service.
class GuideSceneCampaignService : public ICampaignService {
public:
    explicit GuideSceneCampaignService(GuideSceneDataManager& manager = GuideSceneDataManager::Manager())
        : _manager(manager) {}

    // Asks the class, not the manager given to the constructor.
    bool NeedShow() const override { return GuideSceneDataManager::NeedShow(); }
    engine::Task<void> LoadAsync() override;
    bool RequestDataComplete() const override { return _manager.RequestDataComplete(); }
    std::int64_t StartLoadTime() const override { return _manager.StartLoadTime(); }
    bool Showable() const override { return _manager.Showable(); }
    bool ApplyTo(ICampaignPage& page) override;

private:
    // Not owned; the manager must outlive this service.
    GuideSceneDataManager& _manager;
};

}  // namespace ktplox
