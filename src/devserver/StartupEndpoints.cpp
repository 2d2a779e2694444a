/*
 * Answers the start-up calls of a client: two POST routes that check the body for required text
 * members, and a small static HTML page. The init answer echoes the caller's address and adds
 * values from the server's options, while the regId answer only confirms. Both refuse an
 * incomplete body with the same code.
 */
#include "devserver/StartupEndpoints.h"

#include <algorithm>
#include <initializer_list>
#include <optional>

#include "devserver/Server.h"

namespace devserver {
namespace {

constexpr const char* PRIVACY_PAGE_PATH = "/privacy.html";

// Stops at the first name that is missing or not a string; an empty string passes.
bool HasTexts(const nlohmann::ordered_json& body, std::initializer_list<const char*> names) {
    return std::all_of(names.begin(), names.end(), [&](const char* name) {
        const auto member = body.find(name);
        return member != body.end() && member->is_string();
    });
}

Reply InitAnswer(const Server& server, const RecordedRequest& request) {
    const std::optional<nlohmann::ordered_json> body = request.JsonBody();
    if (!body || !HasTexts(*body, {"cid", "client", "devId", "ver"})) {
        return Reply::Api(INVALID_PARAMETERS_CODE, "参数错误");
    }
    const StartupData& startup = server.Options().startup;
    // A configured URL wins; otherwise the link points to the page registered below under the same
    // path constant.
    const std::string privacyUrl = startup.privacyUrl.empty() ? server.BaseUrl() + PRIVACY_PAGE_PATH : startup.privacyUrl;
    return Reply::Success({
        {"ip", request.remoteAddress},
        {"oaidFlag", startup.oaidFlag},
        {"privacy", {{"ver", startup.privacyVersion}, {"url", privacyUrl}}},
    });
}

// The values are checked but not used here, and the success answer carries no data.
Reply RegIdAnswer(const RecordedRequest& request) {
    const std::optional<nlohmann::ordered_json> body = request.JsonBody();
    if (!body || !HasTexts(*body, {"channel", "client", "devId", "ver", "regId", "manufacture"})) {
        return Reply::Api(INVALID_PARAMETERS_CODE, "参数错误");
    }
    return Reply::Api(Reply::SUCCESS_CODE, "success");
}

}  // namespace

void AddStartupEndpoints(Server& server) {
    // The lambda keeps a reference to the server, which must therefore outlive the route.
    server.Handle("POST", std::string(API_BASE_PATH) + "/init",
                  [&server](const RecordedRequest& request) { return InitAnswer(server, request); });
    server.Handle("POST", std::string(API_BASE_PATH) + "/regId", RegIdAnswer);
    server.Handle("GET", PRIVACY_PAGE_PATH, [](const RecordedRequest&) {
        return Reply::Raw("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>ktplox</title></head>"
                          "<body><p>ktplox development server: privacy terms.</p></body></html>",
                          "text/html; charset=utf-8");
    });
}

}  // namespace devserver
