/*
 * Turns the campaign object of a server answer into a popup message, letting a malformed object
 * cost only the popup and not the whole answer.
 */
#include "app/account/UserMessage.h"

#include <exception>
#include <utility>

#include "app/foundation/AppLogger.h"

namespace ktplox {
namespace {

std::string RequiredText(const JSON& object, const char* name) {
    return JSONExtensions::GetString(object, name).value_or("");
}

}  // namespace

UserMessage::UserMessage(std::string id, std::string popupURL, std::string url)
    : id(std::move(id)), popupURL(std::move(popupURL)), url(std::move(url)) {}

UserMessage::UserMessage(const JSON& object)
    : id(RequiredText(object, "id")),
      popupURL(RequiredText(object, "popup")),
      url(RequiredText(object, "landingPage")) {}

std::optional<UserMessage> UserMessage::FromJSON(const JSON* object) {
    if (object == nullptr) {
        return std::nullopt;
    }
    try {
        return UserMessage(*object);
    } catch (const std::exception& error) {
        AppLogger::Default().Error(error);
        return std::nullopt;
    }
}

// Null is sorted out before OptObject, which would treat it as a wrong kind. An object with only
// an "id" gets as far as the constructor, whose exception FromJSON logs and turns into none.
std::optional<UserMessage> UserMessage::FromCampaignOf(const JSON& data) {
    const auto campaign = data.find("campaign");
    if (campaign != data.end() && campaign->is_null()) {
        return std::nullopt;
    }
    return FromJSON(JSONExtensions::OptObject(data, "campaign"));
}

}  // namespace ktplox
