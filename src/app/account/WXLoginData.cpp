/*
 * Builds the login answer from its JSON, pairing each token with the key that holds its duration.
 */
#include "app/account/WXLoginData.h"

namespace ktplox {

WXLoginData::WXLoginData(const JSON& data)
    : accessToken(UserToken::FromJSON(data, "accessToken", "", "accessExp")),
      refreshToken(UserToken::FromJSON(data, "refreshToken", "", "refreshExp")),
      isPhoneBinded(JSONExtensions::GetBool(data, "hasBindPhone")) {}

}  // namespace ktplox
