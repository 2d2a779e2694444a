#pragma once

#include <string>
#include <vector>

#include "app/foundation/BaseData.h"
#include "app/foundation/JSONExtensions.h"
#include "app/startup/SSPAd.h"
#include "engine/core/Task.h"

namespace ktplox {

// The ad exchange's answer for the splash slot. The app's id and access
// token at the exchange and the exchange's address are settings; without a
// token or an address no request is made (said once in the log).
class SSPAdResponse : public BaseData {
public:
    static constexpr const char* AD_POSITION_ID = "7692";
    static constexpr const char* AD_PATH = "/ktssp/dspAd";
    // The exchange's scheme and host; https, or http on this machine only.
    static constexpr const char* SSP_HOST_SETTING = "ssp_host";

    // The settings BridgeUtils hands to the host for the request body.
    static std::string APPID();
    static std::string TOKEN();

    // Every element that parses, in answer order; the others are logged and
    // left out. Fails when the value is not an array.
    explicit SSPAdResponse(const JSON& array);

    std::vector<SSPAd> adList;

    // The ads of the splash slot, none when the host makes no request body
    // or the exchange is not configured. Failures are logged and passed on.
    static engine::Task<std::vector<SSPAd>> RequestAdsAsync();

private:
    // The endpoint, or "" when the exchange is not configured.
    static std::string EndpointURL();
};

}  // namespace ktplox
