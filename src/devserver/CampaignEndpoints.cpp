/*
 * Serves campaign and advertisement answers together with the pictures and clips they point to.
 * The answers build absolute addresses from the server's base URL, and PicturePath and VideoPath
 * name both the addresses and the routes, so the two cannot drift apart. The media is generated in
 * memory on first request and kept for the life of the process.
 */
#include "devserver/CampaignEndpoints.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "devserver/Server.h"
#include "devserver/StartupEndpoints.h"
#include "devserver/VideoClip.h"
#include "engine/media/ImageCodec.h"

namespace devserver {
namespace {

constexpr int PICTURE_WIDTH = 270;
constexpr int PICTURE_HEIGHT = 480;
// The placeholders go out as they stand; nothing here fills them in.
constexpr const char* MONITOR_QUERY =
    "?event=__event__&id=__id__&ver=__ver__&cid=__cid__&cts=__cts__&reqid=__reqid__";

std::string PicturePath(int number) { return "/campaign/picture-" + std::to_string(number) + ".png"; }
std::string VideoPath(int number) { return "/campaign/video-" + std::to_string(number) + ".mp4"; }

// A portrait picture in its own colour with a light band, so pictures tell apart.
std::string Picture(int number) {
    static std::mutex mutex;
    static std::map<int, std::string> pictures;
    // The cache is shared by all requests, so the lock covers both drawing and the final copy.
    // Returning by value lets the caller use the bytes after the lock is released.
    std::lock_guard lock(mutex);
    auto& bytes = pictures[number];
    if (bytes.empty()) {
        engine::Texture2D picture(PICTURE_WIDTH, PICTURE_HEIGHT);
        // Gives 40 to 239, so both shade and 255 - shade fit a byte. Number 1 gives 107; number 3
        // gives 201 % 200 + 40 = 41.
        const auto shade = static_cast<std::uint8_t>((number * 67) % 200 + 40);
        for (int y = 0; y < PICTURE_HEIGHT; ++y) {
            // The 480 rows form 12 bands of 40. Number 1 lights rows 40 to 79; number 13 lights
            // the same band but has another shade, 111 instead of 107.
            const bool band = y / 40 == number % 12;
            for (int x = 0; x < PICTURE_WIDTH; ++x) {
                picture.SetPixel(x, y, band ? engine::Color32{240, 240, 240, 255}
                                            : engine::Color32{shade, 120, static_cast<std::uint8_t>(255 - shade), 255});
            }
        }
        const auto png = engine::ImageCodec::EncodePNG(picture);
        bytes.assign(png.begin(), png.end());
    }
    return bytes;
}

// Portrait, 2 s with sound; made once per process.
const std::string& Video() {
    // A function-local static is initialised once even when several threads arrive together; the
    // others wait for the encoding to finish.
    static const std::string bytes = [] {
        VideoClipShape shape;
        shape.width = 90;
        shape.height = 160;
        return VideoClip::EncodeMp4(shape);
    }();
    return bytes;
}

// When not wanted, or with a count of zero or less, the result is an empty array, so the member is
// still present in the answer. Numbering starts at 1, like the routes.
nlohmann::ordered_json AddressList(const Server& server, bool wanted, int count, std::string (*path)(int)) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (int number = 1; wanted && number <= count; ++number) {
        list.push_back(server.BaseUrl() + path(number));
    }
    return list;
}

Reply CampaignAnswer(const Server& server, const RecordedRequest& request) {
    const std::optional<nlohmann::ordered_json> body = request.JsonBody();
    // Only presence is checked, not type. A body that is not an object fails as well, because
    // contains is false for it.
    if (!body || !body->contains("cid") || !body->contains("client") || !body->contains("devId") ||
        !body->contains("ver")) {
        return Reply::Api(INVALID_PARAMETERS_CODE, "参数错误");
    }
    const CampaignOptions& campaign = server.Options().campaign;
    using Material = CampaignOptions::Material;
    // The type goes with the lists: "image" fills imgList, "video" fills videoList, and "empty"
    // leaves both empty.
    const char* type = campaign.material == Material::Pictures ? "image"
                       : campaign.material == Material::Videos ? "video"
                                                               : "empty";
    return Reply::Success({
        {"id", campaign.id},
        {"sid", campaign.sid},
        {"type", type},
        {"monitorUrl", server.BaseUrl() + CAMPAIGN_MONITOR_PATH + MONITOR_QUERY},
        {"imgList", AddressList(server, campaign.material == Material::Pictures, campaign.count, PicturePath)},
        {"videoList", AddressList(server, campaign.material == Material::Videos, campaign.count, VideoPath)},
    });
}

// The data is a list with at most one advertisement; any other material setting gives an empty
// list, still with the success code.
Reply AdAnswer(const Server& server) {
    const AdOptions& ads = server.Options().ads;
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    if (ads.material == AdOptions::Material::Picture) {
        list.push_back({{"adId", "dev-ad-picture"},
                        {"deepLink", ""},
                        {"targetUrl", server.BaseUrl() + "/ad/landing.html"},
                        {"material", {{"matType", 2}, {"matUrl", server.BaseUrl() + "/ad/picture.png"}}}});
    } else if (ads.material == AdOptions::Material::Video) {
        // The duration is in seconds and must match the clip that Video makes.
        list.push_back({{"adId", "dev-ad-video"},
                        {"deepLink", ""},
                        {"targetUrl", server.BaseUrl() + "/ad/landing.html"},
                        {"material", {{"matType", 1}, {"matUrl", server.BaseUrl() + "/ad/video.mp4"}, {"duration", 2}}}});
    }
    return Reply::Success(list);
}

}  // namespace

// The handlers keep a reference to the server, so it must outlive them.
void AddCampaignEndpoints(Server& server) {
    server.Handle("POST", std::string(API_BASE_PATH) + "/vimbo",
                  [&server](const RecordedRequest& request) { return CampaignAnswer(server, request); });
    // The media routes are fixed from the count at this moment, while CampaignAnswer reads the
    // options at each request. Raising the count later would list addresses that have no route.
    const int count = std::max(server.Options().campaign.count, 0);
    for (int number = 1; number <= count; ++number) {
        server.Handle("GET", PicturePath(number),
                      [number](const RecordedRequest&) { return Reply::Raw(Picture(number), "image/png"); });
        // Every video number serves the same clip, so the number is used only in the path.
        server.Handle("GET", VideoPath(number), [](const RecordedRequest&) { return Reply::Raw(Video(), "video/mp4"); });
    }
    server.Handle("GET", CAMPAIGN_MONITOR_PATH, [](const RecordedRequest&) { return Reply::Raw("", "text/plain"); });

    server.Handle("POST", AD_EXCHANGE_PATH, [&server](const RecordedRequest&) { return AdAnswer(server); });
    // Picture 0 is kept for the advertisement; campaign pictures start at 1, so the two never
    // share a cache entry.
    server.Handle("GET", "/ad/picture.png", [](const RecordedRequest&) { return Reply::Raw(Picture(0), "image/png"); });
    server.Handle("GET", "/ad/video.mp4", [](const RecordedRequest&) { return Reply::Raw(Video(), "video/mp4"); });
}

}  // namespace devserver
