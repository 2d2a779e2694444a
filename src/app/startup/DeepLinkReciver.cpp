/*
 * Turns deep links into app actions. A host message brings the action and parameter as JSON, an
 * address brings them in its query, and both forms end in the two-argument HandleDeepLink, which
 * picks the action. Entering the laboratory goes on in a coroutine, while the campaign page opens
 * at once. The node is registered with AppInstance in Start and withdrawn in OnDestroy.
 */
#include "app/startup/DeepLinkReciver.h"

#include <exception>
#include <utility>

#include "app/account/UserManager.h"
#include "app/foundation/AppInstance.h"
#include "app/foundation/AppLogger.h"
#include "app/foundation/BridgeUtils.h"
#include "app/foundation/FormatText.h"
#include "app/foundation/JSONExtensions.h"
#include "app/foundation/SceneNavigationUtils.h"
#include "app/laboratory/SpecimenManager.h"
#include "app/startup/StartupServices.h"
#include "engine/net/UrlParts.h"

namespace ktplox {

void DeepLinkReciver::Awake() {
    RegisterMessageHandler(ON_DEEP_LINK_MESSAGE, [this](const std::string& text) { OnDeepLinkMessage(text); });
    RegisterMessageHandler(HANDLE_DEEP_LINK_MESSAGE, [this](const std::string& text) { HandleDeepLinkMessage(text); });
}

void DeepLinkReciver::Start() { AppInstance::SetDeepLinkReceiver(&node()); }

void DeepLinkReciver::OnDestroy() { AppInstance::SetDeepLinkReceiver({}); }

void DeepLinkReciver::OnDeepLinkMessage(const std::string& message) { HandleDeepLinkMessage(message); }

// Parse errors and the explicit throw for a non-object end in the same catch, so nothing escapes
// to the host. The result of HandleDeepLink is dropped here, so the host doesn't learn whether the
// action was carried out.
void DeepLinkReciver::HandleDeepLinkMessage(const std::string& message) {
    AppLogger::Default().Verbose("receive deepLink message: " + message);
    try {
        const JSON json = JSON::parse(message);
        if (!json.is_object()) {
            throw std::invalid_argument("deep link message is not an object");
        }
        HandleDeepLink(JSONExtensions::GetString(json, "action").value_or(""),
                       JSONExtensions::GetString(json, "parameter").value_or(""));
    } catch (const std::exception& e) {
        AppLogger::Default().Error(FormatText("OnDeepLinkMessage fail: {0}", std::string(e.what())));
    }
}

bool DeepLinkReciver::HandleDeepLink(const std::string& address) {
    try {
        std::string action;
        std::string parameter;
        // When a name occurs twice the last value wins. A query of action=lab&parameter=7 gives
        // the action "lab" and the parameter "7".
        for (const auto& [name, value] : engine::net::QueryParameters(address)) {
            if (name == "action") {
                action = value;
            } else if (name == "parameter") {
                parameter = value;
            }
        }
        return !action.empty() && HandleDeepLink(action, parameter);
    } catch (const std::exception&) {
        return false;
    }
}

bool DeepLinkReciver::HandleDeepLink(const std::string& action, const std::string& parameter) {
    AppLogger::Default().Verbose("handle deepLink, action: " + action + ", parameter: " + parameter);
    if (action == AppInstance::DEEPLINK_ACTION_LABORATORY) {
        // The laboratory waits for the resource update; a link that comes earlier is refused with
        // false and isn't kept for later.
        if (!StartupServices::Resources().IsUpdateFinish()) {
            return false;
        }
        AppLogger::Default().Verbose("go to lab");
        // The task isn't awaited, so true doesn't mean that the scene has already been entered.
        EnterLabAt(parameter);
        return true;
    }
    if (action == AppInstance::DEEPLINK_ACTION_CAMPAIGN) {
        const auto campaign = UserManager::Manager().Campaign();
        const auto& user = UserManager::Manager().CurrentUser();
        if (!campaign || !user) {
            return false;
        }
        BridgeUtils::OpenWebViewDialog(user->UserDesc, campaign->url, true, node());
        return true;
    }
    return false;
}

// The id is taken by value because the coroutine still needs it after a suspension, when the
// caller's string may be gone.
engine::Task<void> DeepLinkReciver::EnterLabAt(std::string specimenId) {
    SpecimenManager& specimens = SpecimenManager::Manager();
    if (!specimenId.empty()) {
        // Without a user the load is skipped, but the switch is still tried.
        if (const auto user = UserManager::Manager().CurrentUser()) {
            co_await specimens.LoadAsync(user);
        }
        specimens.SwitchSpecimenById(specimenId);
    }
    co_await SceneNavigationUtils::EnterLabSceneAsync(nullptr);
}

}  // namespace ktplox
