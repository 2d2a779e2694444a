/*
 * Converts the lifetimes and expiry times of server answers into one absolute expiry, which
 * IsExpired compares with the current time.
 */
#include "app/account/UserToken.h"

#include <algorithm>
#include <utility>

#include "app/foundation/AppInstance.h"

namespace ktplox {

UserToken::UserToken(std::string token, std::int64_t expireTime) : token(std::move(token)), expireTime(expireTime) {}

UserToken::UserToken(const JSON& data)
    : UserToken(JSONExtensions::GetString(data, "accessToken").value_or(""),
                ExpiryAfter(JSONExtensions::GetLong(data, "accessExp"))) {}

UserToken UserToken::FromJSON(const JSON& data, std::string_view tokenKey, std::string_view expKey,
                              std::string_view expDurationKey) {
    std::int64_t expireTime = expKey.empty() ? 0 : JSONExtensions::OptLong(data, expKey, 0);
    // An empty expKey, an absent member and a value of 0 or less all end here, where the lifetime
    // becomes required.
    if (expireTime <= 0) {
        expireTime = ExpiryAfter(JSONExtensions::GetLong(data, expDurationKey));
    }
    return UserToken(JSONExtensions::OptString(data, tokenKey).value_or(""), expireTime);
}

std::int64_t UserToken::ExpiryAfter(std::int64_t lifetimeSeconds) {
    return AppInstance::CurrentTimestamp() + std::clamp<std::int64_t>(lifetimeSeconds, 0, MAX_LIFETIME_SECONDS);
}

bool UserToken::IsExpired(bool forStartup) const {
    const std::int64_t now = AppInstance::CurrentTimestamp();
    // With 1800 seconds left, start-up counts the token as expired (1800 < 3600) while a normal
    // check does not. One already past its expiry skips this branch and is caught below.
    if (forStartup && now < expireTime) {
        return expireTime - now < STARTUP_MIN_REMAINING_SECONDS;
    }
    return now >= expireTime;
}

std::string UserToken::ToString() const { return "UserToken(expire=" + std::to_string(expireTime) + ")"; }

}  // namespace ktplox
