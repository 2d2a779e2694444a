#pragma once

#include <cstdint>

#include "engine/core/Task.h"

namespace ktplox {

class ICampaignPage;

// What the launch needs of the campaign material service.
class ICampaignService {
public:
    virtual ~ICampaignService() = default;

    // Campaign material is due: nobody is logged in.
    virtual bool NeedShow() const = 0;
    // The campaign request; stamps StartLoadTime when it starts and never fails.
    virtual engine::Task<void> LoadAsync() = 0;
    virtual bool RequestDataComplete() const = 0;
    // Unix seconds at which the request started; 0 until it has.
    virtual std::int64_t StartLoadTime() const = 0;
    // Loaded material is there to be played.
    virtual bool Showable() const = 0;
    // Hands the loaded material to a campaign page; false when there is none.
    virtual bool ApplyTo(ICampaignPage& page) = 0;
};

}  // namespace ktplox
