#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/account/UserMessage.h"
#include "app/account/UserState.h"
#include "app/account/UserToken.h"
#include "app/account/WXLoginData.h"
#include "app/foundation/BaseData.h"
#include "app/foundation/JSONExtensions.h"
#include "engine/core/Task.h"

namespace ktplox {

// The logged-in user: profile texts and both tokens, mirrored in the
// enciphered user file. Owned by UserManager and handed out as a shared
// record; its asynchronous operations keep it alive until they end. Main
// thread.
class UserInfo : public BaseData, public std::enable_shared_from_this<UserInfo> {
public:
    // A login answer or the user file: "userInfo" (required) with "userId",
    // "name", "avatarId" (or, when that gives "", "avatartId"), "area",
    // "birthday", "idDesc"; both tokens with an absolute expiry or a
    // duration; the optional "campaign" and "isPhoneBinded" (default true).
    explicit UserInfo(const JSON& data);
    // A WeChat login: the tokens and the binding flag of its answer.
    UserInfo(std::string userId, const WXLoginData& loginData);

    // The access token's text, refreshed first when it has expired.
    engine::Task<std::string> GetAccessTokenAsync();
    // A new access token through "/getAccessToken", stored in the record and,
    // when the record is the current user's, in the user file. A refresh
    // already under way is joined, not repeated.
    engine::Task<void> RefreshAccessToken();

    engine::Task<void> WriteToFileAsync();
    // The stored record; none when there is none, it does not read, or its
    // refresh token has expired (the file then stays).
    static engine::Task<std::shared_ptr<UserInfo>> ReadLocalUserInfoAsync();
    static void DeleteLocalUser();

    // Takes the state's profile texts (the id, tokens, campaign and binding
    // flag stay) without saving.
    void ApplyState(const UserState& state);
    // ApplyState, save, then UpdateResourceAsync.
    engine::Task<void> UpdateStateAsync(UserState state, bool updateResource);
    // Sets the four texts (UserDesc stays) and saves.
    engine::Task<void> UpdateAsync(std::string name, std::string avatarId, std::string area, std::string birthday);
    // Has the specimen list loaded for this user when asked.
    engine::Task<void> UpdateResourceAsync(bool updateResource);

    // No user id, or the refresh token has expired.
    bool IsExpired() const;
    bool NeedSetupUserInfo() const;
    // "ktplox-userdata"/<user id> under the data directory, created when
    // missing; an id that cannot name a directory throws UnsafePathException.
    std::string UserCacheDataDir() const;
    // The user file's JSON: tokens with absolute expiries, the profile, the
    // binding flag; never the campaign.
    JSON LocalJSON() const;
    // LocalJSON as compact UTF-8 text.
    std::string LocalJSONText() const;
    // Profile and token expiries; never a token text.
    std::string ToString() const;

    const UserToken& AccessToken() const { return _accessToken; }

    std::string UserId;
    std::string Nickname;
    std::string AvatarId;
    std::string Area;
    std::string Birthday;
    std::string UserDesc;
    UserToken RefreshToken;
    std::optional<UserMessage> userMessage;
    bool IsPhoneBinded = true;

private:
    engine::Task<void> SendRefreshRequest();

    UserToken _accessToken;
    engine::Task<void> _refreshing;
};

}  // namespace ktplox
