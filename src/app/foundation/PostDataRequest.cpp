#include "app/foundation/PostDataRequest.h"

#include <optional>
#include <set>

#include "app/foundation/AppInstance.h"
#include "app/foundation/AppLogger.h"
#include "engine/io/Settings.h"
#include "engine/net/UrlParts.h"

namespace ktplox {
namespace {

// Request bodies carry the user's tokens: a plain http host is used only
// on this machine (the embedded stand-in); anywhere else it counts as no
// host, said once per setting.
std::string ApiHost(const std::string& setting) {
    const std::string host = engine::Settings::GetString(setting);
    const std::optional<engine::net::UrlParts> parts = engine::net::UrlParts::Parse(host);
    if (!parts || parts->scheme != "http" || parts->IsLoopback()) {
        return host;
    }
    static std::set<std::string> told;
    if (told.insert(setting).second) {
        AppLogger::Default().Error("setting \"" + setting +
                                   "\" is a plain http address off this machine: the API is reached over https "
                                   "only, requests are not sent");
    }
    return {};
}

}  // namespace

std::string PostDataRequestBase::BaseUrl() { return ApiHost(API_HOST_SETTING) + BASE_PATH; }

std::string PostDataRequestBase::TestBaseUrl() { return ApiHost(TEST_API_HOST_SETTING) + BASE_PATH; }

PostDataRequestBase::PostDataRequestBase(std::string_view subPath)
    : url((AppInstance::TestApi ? TestBaseUrl() : BaseUrl()) + std::string(subPath)) {}

ResponseFormat PostDataRequestBase::Format() const {
    return {url, responseNeedDecrypt, responseJSONDataType,
            responseJSONDataName.empty() ? std::string("data") : responseJSONDataName};
}

}  // namespace ktplox
