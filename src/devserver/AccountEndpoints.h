#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace devserver {

class AccountStore;
class Server;

// How the account endpoints behave.
struct AccountOptions {
    // The SMS code every phone receives; empty takes the setting
    // DEV_SMS_CODE_SETTING, else DEFAULT_DEV_SMS_CODE.
    std::string smsCode;
    // The phone number a one-tap login stands for.
    std::string oneTapPhone = "13800138000";
    std::int64_t accessTokenSeconds = 7200;
    std::int64_t refreshTokenSeconds = 30 * 24 * 3600;
    // Unix seconds of the server's clock; empty: the system clock. Called on
    // the server's threads.
    std::function<std::int64_t()> clock;
    // Sent as "campaign" with every login and state answer when set.
    std::optional<nlohmann::ordered_json> campaign;
};

inline constexpr const char* DEV_SMS_CODE_SETTING = "dev_sms_code";
inline constexpr const char* DEFAULT_DEV_SMS_CODE = "123456";

// Envelope codes of refused account requests (beside INVALID_PARAMETERS_CODE).
inline constexpr int WRONG_SMS_CODE = 120050003;
inline constexpr int RELOGIN_CODE = 120050012;
inline constexpr int NO_BOUND_PHONE_CODE = 120050020;
inline constexpr int PHONE_ALREADY_BOUND_CODE = 120052209;

// The SMS code the options give.
std::string DevelopmentSmsCode(const AccountOptions& options);

// Login by SMS code, one-tap and WeChat; user state and profile; phone
// binding; log-off; access-token refresh: "/gcode", "/login",
// "/loginGetMobile", "/weChatLogin", "/ustate", "/fillUserInfoAuto",
// "/fillUserInfo", "/getCodeForBind", "/bindPhone", "/logoff",
// "/getAccessToken", all under the API base path. Answers the store the
// endpoints keep their users in, for the groups that check tokens.
std::shared_ptr<AccountStore> AddAccountEndpoints(Server& server);

}  // namespace devserver
