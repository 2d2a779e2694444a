#pragma once

#include <optional>
#include <string>

#include "app/foundation/JSONExtensions.h"

namespace ktplox {

// The campaign popup of a login: the campaign id, the popup page and the
// landing page. Kept in memory only.
class UserMessage {
public:
    UserMessage(std::string id, std::string popupURL, std::string url);
    // From {"id", "popup", "landingPage"}, all required; a missing member
    // throws JSONFormatException.
    explicit UserMessage(const JSON& object);

    // None for no object; an object that does not make a message is logged
    // as an Error on AppLogger::Default and gives none.
    static std::optional<UserMessage> FromJSON(const JSON* object);
    // The optional "campaign" member of a login or state answer. Servers
    // write "campaign": null when there is none; any other kind than an
    // object fails as a malformed answer.
    static std::optional<UserMessage> FromCampaignOf(const JSON& data);

    bool operator==(const UserMessage&) const = default;

    std::string id;
    std::string popupURL;
    // The landing page.
    std::string url;
};

}  // namespace ktplox
