#pragma once

#include <cstdint>
#include <string>

#include "app/foundation/JSONExtensions.h"

namespace ktplox {

// One ad of the ad exchange's answer.
class SSPAd {
public:
    enum class OpenType { InnerWeb = 0, DeepLink = 1 };

    // Fails as JSONExtensions does when "adId", "material" or its "matUrl"
    // is missing, or when "deepLink" is empty and "targetUrl" missing.
    explicit SSPAd(const JSON& object);

    std::string adId;
    OpenType openType = OpenType::InnerWeb;
    std::string link;
    bool isVideoMaterial = false;
    std::string materialURL;
    std::int32_t videoDuration = 0;
};

}  // namespace ktplox
