#pragma once

#include <string>

#include "engine/core/Node.h"
#include "engine/core/Task.h"

namespace ktplox {

// Deep links from the host and from web-view dialogs, on the start-up
// scene's controller node: "lab" enters the laboratory (at a specimen when
// one is named), "campaign" opens the logged-in user's campaign page. While
// it lives its node is the app's deep-link receiver.
class DeepLinkReciver : public engine::Component {
public:
    // Host messages, by name on this node.
    static constexpr const char* ON_DEEP_LINK_MESSAGE = "OnDeepLinkMessage";
    static constexpr const char* HANDLE_DEEP_LINK_MESSAGE = "HandleDeepLinkMessage";

    void OnDeepLinkMessage(const std::string& message);
    // {"action", "parameter"}; a malformed message is logged and dropped.
    void HandleDeepLinkMessage(const std::string& message);
    // An address whose query carries "action" and "parameter".
    bool HandleDeepLink(const std::string& address);
    // True when the action was carried out.
    bool HandleDeepLink(const std::string& action, const std::string& parameter);

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    // The specimen list is loaded before the switch, so a link that comes
    // before the list still lands on its specimen.
    static engine::Task<void> EnterLabAt(std::string specimenId);
};

}  // namespace ktplox
