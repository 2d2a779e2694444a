/*
 * Each service lives in a function-local static slot, made on first access, which the setters
 * overwrite and the getters read.
 */
#include "app/startup/StartupServices.h"

#include <utility>

#include "app/startup/GuideSceneCampaignService.h"
#include "app/startup/ResourceManager.h"

namespace ktplox {
namespace {

std::shared_ptr<ICampaignService>& CampaignSlot() {
    static std::shared_ptr<ICampaignService> campaign;
    return campaign;
}

std::shared_ptr<IResourcePack>& ResourcesSlot() {
    static std::shared_ptr<IResourcePack> resources;
    return resources;
}

}  // namespace

ICampaignService& StartupServices::Campaign() {
    auto& campaign = CampaignSlot();
    // This also runs after SetCampaign(nullptr), so the next call builds a fresh default.
    // Replacing the service drops the slot's share of the old one; do not keep the returned
    // reference across that.
    if (!campaign) {
        campaign = std::make_shared<GuideSceneCampaignService>();
    }
    return *campaign;
}

IResourcePack& StartupServices::Resources() {
    const auto& resources = ResourcesSlot();
    // The default is not stored in the slot.
    return resources ? *resources : ResourceManager::Manager();
}

void StartupServices::SetCampaign(std::shared_ptr<ICampaignService> campaign) { CampaignSlot() = std::move(campaign); }

void StartupServices::SetResources(std::shared_ptr<IResourcePack> resources) {
    ResourcesSlot() = std::move(resources);
}

}  // namespace ktplox
