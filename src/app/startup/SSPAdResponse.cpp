/*
 * Asks the ad exchange for the splash ads and turns its JSON array into a list. RequestAdsAsync
 * checks the token, then the address, then the request body, and returns an empty list as soon as
 * one of them is empty. The answer passes through the constructor, which keeps the elements that
 * parse. An empty list thus means no ads, while a failed request reaches the caller as an
 * exception.
 */
#include "app/startup/SSPAdResponse.h"

#include <exception>
#include <optional>
#include <utility>

#include "app/foundation/AppLogger.h"
#include "app/foundation/BridgeUtils.h"
#include "app/foundation/FormatText.h"
#include "app/foundation/HTTPRequestManager.h"
#include "app/foundation/PostJSONDataRequest.h"
#include "engine/io/Settings.h"
#include "engine/net/UrlParts.h"

namespace ktplox {
namespace {

// Says why ads are not requested, once per process.
void NotConfigured(const char* reason) {
    // std::exchange returns the previous value, so only the first call logs. The flag is shared by
    // both reasons: once a missing token was reported, a missing address is not.
    static bool told = false;
    if (!std::exchange(told, true)) {
        AppLogger::Default().Info(std::string("splash ads not configured: ") + reason + ", no ads are requested");
    }
}

}  // namespace

std::string SSPAdResponse::APPID() { return engine::Settings::GetString(BridgeUtils::SSP_APP_ID_SETTING); }
std::string SSPAdResponse::TOKEN() { return engine::Settings::GetString(BridgeUtils::SSP_ACCESS_TOKEN_SETTING); }

SSPAdResponse::SSPAdResponse(const JSON& array) {
    if (!array.is_array()) {
        throw JSONFormatException("ad list is not an array");
    }
    for (const JSON& element : array) {
        // The try block sits inside the loop so that one bad element costs only itself. When the
        // SSPAd constructor throws, emplace_back leaves the list unchanged.
        try {
            adList.emplace_back(element);
        } catch (const std::exception& error) {
            AppLogger::Default().Error(FormatText("parse sspad fail: {0}", error.what()));
        }
    }
}

std::string SSPAdResponse::EndpointURL() {
    const std::string host = engine::Settings::GetString(SSP_HOST_SETTING);
    const std::optional<engine::net::UrlParts> parts = engine::net::UrlParts::Parse(host);
    // Plain http passes only for a loopback host. An unparsable setting is treated like an absent
    // one.
    if (!parts || (parts->scheme != "https" && !parts->IsLoopback())) {
        NotConfigured("no https address of the ad exchange (setting \"ssp_host\")");
        return {};
    }
    return host + AD_PATH;
}

engine::Task<std::vector<SSPAd>> SSPAdResponse::RequestAdsAsync() {
    // Checked ahead of the address, so when both are absent the log names the token.
    if (TOKEN().empty()) {
        NotConfigured("no access token (setting \"ssp_access_token\")");
        co_return std::vector<SSPAd>{};
    }
    const std::string url = EndpointURL();
    if (url.empty()) {
        co_return std::vector<SSPAd>{};
    }
    try {
        const std::string body = BridgeUtils::CreateSSPAdRequestJSON(AD_POSITION_ID);
        if (body.empty()) {
            co_return std::vector<SSPAd>{};
        }
        PostJSONDataRequest<SSPAdResponse> request("", HTTPRequestManager::ParseContent(body));
        request.url = url;
        // Matches the SSPAdResponse constructor, which accepts nothing but an array.
        request.responseJSONDataType = ResponseJSONDataType::Array;
        auto requesting = HTTPRequestManager::Manager().RequestDataAsync(request);
        SSPAdResponse response = co_await std::move(requesting);
        co_return std::move(response.adList);
    } catch (const std::exception& error) {
        AppLogger::Default().Error(FormatText("request ads fail: {0}", error.what()));
        // Logged here and thrown again, so the caller can still tell a failure from an empty
        // answer.
        throw;
    }
}

}  // namespace ktplox
