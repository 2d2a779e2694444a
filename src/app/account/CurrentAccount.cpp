/*
 * Answers each question from UserManager at the moment of the call and stores nothing, so results
 * follow login and logout; a missing user or missing extended info becomes an empty string.
 */
#include "app/account/CurrentAccount.h"

#include "app/account/UserManager.h"

namespace ktplox {

bool CurrentAccount::IsLoggedIn() { return UserManager::Manager().CurrentUser() != nullptr; }

std::string CurrentAccount::UserId() {
    const auto& user = UserManager::Manager().CurrentUser();
    return user ? user->UserId : std::string();
}

std::string CurrentAccount::PolicyIdentifier() {
    const std::optional<UserExtInfo> extInfo = UserManager::Manager().ExtInfo();
    return extInfo ? extInfo->policyIdentifier : std::string();
}

std::optional<UserMessage> CurrentAccount::Campaign() { return UserManager::Manager().Campaign(); }

}  // namespace ktplox
