#pragma once

#include <memory>

#include "app/startup/ICampaignService.h"
#include "app/startup/IResourcePack.h"

namespace ktplox {

// The process-wide services the launch stands on, created on first use;
// tests (and the services that replace the defaults) install their own.
class StartupServices {
public:
    static ICampaignService& Campaign();
    static IResourcePack& Resources();

    // Null restores the default.
    static void SetCampaign(std::shared_ptr<ICampaignService> campaign);
    static void SetResources(std::shared_ptr<IResourcePack> resources);
};

}  // namespace ktplox
