#pragma once

#include <cstdint>

#include "app/startup/ICampaignService.h"

namespace ktplox {

// The campaign service of an app without campaign material: the request
// ends at once with nothing to play.
class NoCampaignService : public ICampaignService {
public:
    bool NeedShow() const override;
    engine::Task<void> LoadAsync() override;
    bool RequestDataComplete() const override { return _requestDataComplete; }
    std::int64_t StartLoadTime() const override { return _startLoadTime; }
    bool Showable() const override { return false; }
    bool ApplyTo(ICampaignPage&) override { return false; }

private:
    bool _requestDataComplete = false;
    std::int64_t _startLoadTime = 0;
};

}  // namespace ktplox
