#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/account/UserExtInfo.h"
#include "app/account/UserInfo.h"
#include "app/account/UserMessage.h"
#include "app/account/UserState.h"
#include "app/foundation/AppInstance.h"
#include "app/foundation/PostJSONDataRequest.h"
#include "engine/core/Event.h"
#include "engine/core/Task.h"

namespace ktplox {

// The account service: the logged-in user, the three ways of logging in,
// the stored login at start-up, profile and phone binding, logout and
// log-off, and the account events. Failures travel to the pages that
// started an operation; nothing here shows a screen. Main thread.
class UserManager {
public:
    // Login types stored by AppInstance::SetLoginType.
    static constexpr const char* LOGIN_TYPE_PHONE = "1";
    static constexpr const char* LOGIN_TYPE_THIRD_PARTY = "3";
    // The login funnel's type for a WeChat login.
    static constexpr const char* DO_LOGIN_TYPE_WECHAT = "3";
    // Business report results of the server-side profile completion.
    static constexpr std::int32_t SETUP_USER_AUTO_FILLED = 4;
    static constexpr std::int32_t SETUP_USER_AUTO_FILL_FAILED = 5;

    static UserManager& Manager();
    // Tests only: no user, no stored login checked, no listeners.
    static void ResetForTests();

    // A request to the API with the common members "cid", "client", "devId",
    // "ver" and, for a user, "userId" and a fresh "token". Callers add
    // theirs after these.
    template <typename T>
    static engine::Task<PostJSONDataRequest<T>> CreateRequest(std::string subPath, std::shared_ptr<UserInfo> userInfo);

    static std::string UserInfoFile();

    // Login.
    engine::Task<void> RequestVerifyCodeAsync(std::string phone);
    engine::Task<std::shared_ptr<UserInfo>> LoginAsync(std::string phone, std::string code);
    // The carrier's one-tap token. Files no report: the start-up scene does.
    engine::Task<std::shared_ptr<UserInfo>> EasyLogin(std::string token);
    // Null when the login failed; never fails itself.
    engine::Task<std::shared_ptr<UserInfo>> WXLogin(std::string authCode);
    // The steps every login ends with: the profile completed when needed,
    // the user file written, the user made current, the side file, the
    // specimen list and the registration event.
    engine::Task<void> HandleLoginUser(std::shared_ptr<UserInfo> userInfo, std::string phone);
    // Has the server complete a profile that lacks a nickname, avatar or
    // area, and takes its values (saving is left to the login).
    static engine::Task<void> AutoFillUserInfo(std::shared_ptr<UserInfo> userInfo);
    static engine::Task<void> DoFillUserInfoAuto(std::shared_ptr<UserInfo> userInfo);
    // "/ustate"; none at start-up when the refresh token has less than an
    // hour left.
    static engine::Task<std::optional<UserState>> ReqeustUserStateAsync(std::shared_ptr<UserInfo> userInfo,
                                                                        bool forStartup);

    // The stored login, restored; null when there is none to restore. Both
    // user files are deleted unless the check failed for a reason the next
    // start may not meet again (no network, a time-out, a server error, an
    // answer that does not read): only a login the server refused, or one
    // that cannot be used at all, is forgotten for good. Never fails; sets
    // IsCheckLoginStatusComplete as its very last step.
    engine::Task<std::shared_ptr<UserInfo>> CheckLoginStateAsync();
    // Forgets the login and deletes both user files.
    void ClearUserInfo();

    // Profile, binding, logout and log-off (the current user).
    engine::Task<std::shared_ptr<UserInfo>> UpdateUserInfoAsync(std::string name, std::string avatarId,
                                                                std::string area, std::string birthday);
    engine::Task<std::shared_ptr<UserInfo>> RefreshUserInfo(bool updateResource);
    engine::Task<void> GetCodeForBindAsync(std::string phone);
    // A successful binding is recorded in the user record and its file.
    engine::Task<void> BindPhoneAsync(std::string phone, std::string code);
    void Logout();
    engine::Task<void> LogoffAsync(std::string code);

    const std::shared_ptr<UserInfo>& CurrentUser() const { return _currentUser; }
    void SetCurrentUser(std::shared_ptr<UserInfo> user) { _currentUser = std::move(user); }
    // The login's campaign popup, else the app's test campaign.
    std::optional<UserMessage> Campaign() const;
    // The side record when it belongs to the current user.
    std::optional<UserExtInfo> ExtInfo() const;
    bool IsCheckLoginStatusComplete() const { return _isCheckLoginStatusComplete; }
    void SetCheckLoginStatusComplete(bool complete) { _isCheckLoginStatusComplete = complete; }

    // After each phone, one-tap or WeChat login; never for the stored login.
    engine::Event<std::shared_ptr<UserInfo>> onUserLogin;
    // After logout and log-off.
    engine::Event<> onUserLogout;
    // After a profile save or a state refresh.
    engine::Event<std::shared_ptr<UserInfo>> onUserInfoUpdate;

private:
    UserManager() = default;

    // The stored record when there is one to check; clears the login when not.
    engine::Task<std::shared_ptr<UserInfo>> ReadStoredLoginAsync();
    engine::Task<std::shared_ptr<UserInfo>> RestoreLoginAsync(std::shared_ptr<UserInfo> user);
    // The server answered that this login is over: it asked for a new login,
    // or it refused to renew the access token.
    static bool IsLoginRefused(const UserInfo& stored, const std::exception_ptr& failure);
    // The login state of this process, without touching the files.
    void ForgetLogin();
    engine::Task<std::shared_ptr<UserInfo>> WXLoginSteps(std::string authCode);
    // The current user, or a failure with that message.
    std::shared_ptr<UserInfo> RequireCurrentUser(const char* message) const;
    // False once the record was logged out (or replaced by another login):
    // such a record must not rewrite the user file.
    bool IsCurrent(const std::shared_ptr<UserInfo>& user) const;

    std::optional<UserMessage> _userMessage;
    std::shared_ptr<UserInfo> _currentUser;
    std::optional<UserExtInfo> _extInfo;
    bool _isCheckLoginStatusComplete = false;
};

template <typename T>
engine::Task<PostJSONDataRequest<T>> UserManager::CreateRequest(std::string subPath,
                                                                std::shared_ptr<UserInfo> userInfo) {
    PostJSONDataRequest<T> request(subPath);
    request.Add("cid", AppInstance::ChannelId())
        .Add("client", AppInstance::Client)
        .Add("devId", AppInstance::Uid())
        .Add("ver", AppInstance::AppVersion());
    if (userInfo) {
        std::string token = co_await userInfo->GetAccessTokenAsync();
        request.Add("userId", userInfo->UserId).Add("token", std::move(token));
    }
    co_return request;
}

}  // namespace ktplox
