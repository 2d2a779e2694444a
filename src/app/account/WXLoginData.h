#pragma once

#include "app/account/UserToken.h"
#include "app/foundation/BaseData.h"
#include "app/foundation/JSONExtensions.h"

namespace ktplox {

// The data of a "/weChatLogin" answer: both tokens with their durations
// ("accessExp", "refreshExp", required) and "hasBindPhone" (required).
class WXLoginData : public BaseData {
public:
    explicit WXLoginData(const JSON& data);

    UserToken accessToken;
    UserToken refreshToken;
    bool isPhoneBinded = false;
};

}  // namespace ktplox
