#pragma once

#include <optional>
#include <string>

#include "app/account/UserMessage.h"
#include "app/foundation/BaseData.h"
#include "app/foundation/JSONExtensions.h"

namespace ktplox {

// The data of a "/ustate" answer: the user's profile as the server has it
// and the campaign popup of the moment.
class UserState : public BaseData {
public:
    // "userInfo" (required) with "userId" (required, not empty: a state
    // that names nobody is no answer) and the optional texts "name",
    // "avatarId", "area", "birthday", "idDesc" (default ""); the optional
    // "campaign".
    explicit UserState(const JSON& data);

    std::string UserId;
    std::string UserName;
    std::string AvatarId;
    std::string Area;
    std::string Birthday;
    std::string UserDesc;
    std::optional<UserMessage> userMessage;
};

}  // namespace ktplox
