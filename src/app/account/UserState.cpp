/*
 * Reads a state answer into plain fields, failing without a user id but filling absent profile
 * texts with "".
 */
#include "app/account/UserState.h"

namespace ktplox {
namespace {

std::string OptText(const JSON& object, const char* name) {
    return JSONExtensions::OptString(object, name, "").value_or("");
}

}  // namespace

UserState::UserState(const JSON& data) {
    const JSON& userInfo = JSONExtensions::GetObject(data, "userInfo");
    UserId = JSONExtensions::GetNonEmptyString(userInfo, "userId");
    UserName = OptText(userInfo, "name");
    AvatarId = OptText(userInfo, "avatarId");
    Area = OptText(userInfo, "area");
    Birthday = OptText(userInfo, "birthday");
    UserDesc = OptText(userInfo, "idDesc");
    // Read from the top level of the answer, as "campaign" sits beside "userInfo" and not inside
    // it.
    userMessage = UserMessage::FromCampaignOf(data);
}

}  // namespace ktplox
