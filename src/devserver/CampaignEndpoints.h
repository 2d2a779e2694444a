#pragma once

#include <string>

namespace devserver {

class Server;

// What "/talmorith/vimbo" hands out: a campaign of generated pictures, of
// generated videos, or none (type "empty" without materials).
struct CampaignOptions {
    enum class Material { Pictures, Videos, None };
    Material material = Material::Pictures;
    std::string id = "dev-campaign";
    std::string sid;
    int count = 3;
};

// What the ad exchange's "/ktssp/dspAd" hands out: one picture ad, one video
// ad, or no ads.
struct AdOptions {
    enum class Material { Picture, Video, None };
    Material material = Material::Picture;
};

inline constexpr const char* CAMPAIGN_MONITOR_PATH = "/campaign/monitor";
inline constexpr const char* AD_EXCHANGE_PATH = "/ktssp/dspAd";

// The campaign endpoint with its pictures ("/campaign/picture-N.png") and
// videos ("/campaign/video-N.mp4", each a 2 s clip), the monitor address the
// campaign names (every GET to it is answered empty and kept in the
// server's record), and the ad exchange with its materials ("/ad/picture.png",
// "/ad/video.mp4").
void AddCampaignEndpoints(Server& server);

}  // namespace devserver
