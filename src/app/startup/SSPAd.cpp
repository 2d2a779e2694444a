/*
 * Fills one ad from its JSON object within the constructor, choosing first the link and how it
 * opens, then the material and whether that is a video. The material's address is read before its
 * type, because one type leaves the decision to the address.
 */
#include "app/startup/SSPAd.h"

namespace ktplox {
namespace {

// Also the default for an absent "matType", so such material is judged by its address.
constexpr std::int32_t MATERIAL_TYPE_BY_ADDRESS = 0;
constexpr std::int32_t MATERIAL_TYPE_VIDEO = 1;

// The address's path, without query and fragment, names an MP4 file.
bool PathIsMp4(const std::string& address) {
    // "a.mp4?v=2" is cut to "a.mp4" and matches. Without '?' or '#' the search gives npos and the
    // whole address is kept. The comparison is case-sensitive.
    const std::string path = address.substr(0, address.find_first_of("?#"));
    return path.ends_with(".mp4");
}

bool IsVideo(std::int32_t materialType, const std::string& address) {
    if (materialType == MATERIAL_TYPE_BY_ADDRESS) {
        return PathIsMp4(address);
    }
    return materialType == MATERIAL_TYPE_VIDEO;
}

}  // namespace

SSPAd::SSPAd(const JSON& object) : adId(JSONExtensions::GetString(object, "adId").value_or("")) {
    // A deep link that is not empty wins, and "targetUrl" is then not read at all.
    const std::string deepLink = JSONExtensions::OptString(object, "deepLink").value_or("");
    if (!deepLink.empty()) {
        openType = OpenType::DeepLink;
        link = deepLink;
    } else {
        link = JSONExtensions::GetString(object, "targetUrl").value_or("");
    }
    const JSON& material = JSONExtensions::GetObject(object, "material");
    materialURL = JSONExtensions::GetString(material, "matUrl").value_or("");
    isVideoMaterial = IsVideo(JSONExtensions::OptInt(material, "matType", MATERIAL_TYPE_BY_ADDRESS), materialURL);
    videoDuration = JSONExtensions::OptInt(material, "duration", 0);
}

}  // namespace ktplox
