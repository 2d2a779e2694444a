#pragma once

#include <optional>
#include <string>

#include "app/account/UserMessage.h"

namespace ktplox {

// What the foundation services read of the logged-in user, through the
// account service.
class CurrentAccount {
public:
    static bool IsLoggedIn();
    // "" without a user.
    static std::string UserId();
    // The last three digits of the login phone; "" without a user or for
    // logins without a phone.
    static std::string PolicyIdentifier();
    // The logged-in user's campaign popup, else the app's test campaign.
    static std::optional<UserMessage> Campaign();
};

}  // namespace ktplox
