#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "app/foundation/BaseData.h"
#include "app/foundation/JSONExtensions.h"

namespace ktplox {

// A token text with its absolute expiry in Unix seconds. The text never
// appears in ToString, so records that log themselves keep it out of the log.
class UserToken : public BaseData {
public:
    // At start-up a token with less than this left counts as expired, so a
    // restored login does not run out while the app is in use.
    static constexpr std::int64_t STARTUP_MIN_REMAINING_SECONDS = 3600;
    // A lifetime from the server counts as at most this long: an absurd one
    // must not overflow the expiry.
    static constexpr std::int64_t MAX_LIFETIME_SECONDS = 10LL * 366 * 24 * 3600;

    UserToken() = default;
    UserToken(std::string token, std::int64_t expireTime);
    // The data of a "/getAccessToken" answer: "accessToken" (required) and
    // "accessExp", the seconds of validity from now (required).
    explicit UserToken(const JSON& data);

    // Now plus the lifetime, clamped to 0 .. MAX_LIFETIME_SECONDS: a
    // negative lifetime gives a token that has already expired.
    static std::int64_t ExpiryAfter(std::int64_t lifetimeSeconds);

    // The text under tokenKey ("" when absent). The expiry is the integer
    // under expKey when that key is given and its value is above 0, else now
    // plus the integer under expDurationKey, which must then be present.
    static UserToken FromJSON(const JSON& data, std::string_view tokenKey, std::string_view expKey,
                              std::string_view expDurationKey);

    // Expired from expireTime on; at start-up already when fewer than
    // STARTUP_MIN_REMAINING_SECONDS remain.
    bool IsExpired(bool forStartup) const;

    // "UserToken(expire=<expireTime>)".
    std::string ToString() const;

    std::string token;
    std::int64_t expireTime = 0;
};

}  // namespace ktplox
