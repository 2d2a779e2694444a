/*
 * Logs users in, restores a stored login at start-up and ends logins, keeping the user record,
 * campaign and side record together in memory. The phone, one-tap and WeChat logins build a user
 * from server answers and pass it through HandleLoginUser, which saves it and makes it current
 * before onUserLogin fires. CheckLoginStateAsync instead reads the saved record, asks the server
 * for its state and fires no login event. Methods hold their own pointer to the user across each
 * wait, since a logout can replace _currentUser meanwhile; profile saves, refreshes and phone
 * binding compare the two before writing the file.
 */
#include "app/account/UserManager.h"

#include <exception>
#include <filesystem>
#include <stdexcept>
#include <utility>

#include "app/foundation/AppLogger.h"
#include "app/foundation/BridgeUtils.h"
#include "app/foundation/BussinessReport.h"
#include "app/foundation/DataLayout.h"
#include "app/foundation/DataRequestException.h"
#include "app/foundation/ErrorExtensions.h"
#include "app/foundation/FileUtils.h"
#include "app/foundation/HTTPRequestManager.h"
#include "app/foundation/ReportManager.h"
#include "app/laboratory/SpecimenManager.h"
#include "app/startup/GuideSceneDataManager.h"
#include "app/track/TrackManager.h"

namespace ktplox {
namespace {

HTTPRequestManager& Requests() { return HTTPRequestManager::Manager(); }
ReportManager& Reports() { return ReportManager::Manager(); }

}  // namespace

UserManager& UserManager::Manager() {
    static UserManager manager;
    return manager;
}

// The singleton lives as long as the process, so listeners and login state would otherwise carry
// over from one test to the next. The user files stay, because ForgetLogin only touches memory.
void UserManager::ResetForTests() {
    UserManager& manager = Manager();
    manager.ForgetLogin();
    manager._isCheckLoginStatusComplete = false;
    manager.onUserLogin.Clear();
    manager.onUserLogout.Clear();
    manager.onUserInfoUpdate.Clear();
}

std::string UserManager::UserInfoFile() {
    return (std::filesystem::path(AppInstance::DataDir()) / DataLayout::USER_FILE).string();
}

// The phone is taken by value because the coroutine frame must own it: a reference could dangle
// once the caller's string is gone during a wait. Building the request sits inside the try, so a
// failure there is reported too before it travels on.
engine::Task<void> UserManager::RequestVerifyCodeAsync(std::string phone) {
    AppLogger::Default().Info("request verify code");
    try {
        auto request = co_await CreateRequest<BaseData>("/gcode", nullptr);
        request.Add("pn", phone);
        co_await Requests().RequestDataAsync(request);
        Reports().GetVerifyCodeResult();
    } catch (...) {
        Reports().GetVerifyCodeResult(std::current_exception());
        throw;
    }
}

engine::Task<std::shared_ptr<UserInfo>> UserManager::LoginAsync(std::string phone, std::string code) {
    try {
        auto request = co_await CreateRequest<UserInfo>("/login", nullptr);
        request.Add("pn", phone).Add("code", code).Add("device", BridgeUtils::GetDeviceJSON());
        auto user = std::make_shared<UserInfo>(co_await Requests().RequestDataAsync(request));
        AppInstance::SetLoginType(LOGIN_TYPE_PHONE);
        co_await HandleLoginUser(user, phone);
        // Fired after HandleLoginUser, so listeners already find this user in CurrentUser().
        onUserLogin.Invoke(user);
        Reports().LoginResult();
        co_return user;
    } catch (...) {
        Reports().LoginResult(std::current_exception());
        throw;
    }
}

engine::Task<std::shared_ptr<UserInfo>> UserManager::EasyLogin(std::string token) {
    auto request = co_await CreateRequest<UserInfo>("/loginGetMobile", nullptr);
    // Set again as the one-tap body has always listed them; they keep their places.
    request.Add("cid", AppInstance::ChannelId())
        .Add("accessToken", token)
        .Add("client", AppInstance::Client)
        .Add("devId", AppInstance::Uid())
        .Add("device", BridgeUtils::GetDeviceJSON())
        .Add("ver", AppInstance::AppVersion());
    auto user = std::make_shared<UserInfo>(co_await Requests().RequestDataAsync(request));
    AppInstance::SetLoginType(LOGIN_TYPE_THIRD_PARTY);
    // Only the token is known here, so the side record is created with an empty phone.
    co_await HandleLoginUser(user, "");
    onUserLogin.Invoke(user);
    co_return user;
}

engine::Task<std::shared_ptr<UserInfo>> UserManager::WXLogin(std::string authCode) {
    try {
        // The co_await has to stay inside the try: it is where a failure of the steps surfaces,
        // and the catch turns that failure into a null result.
        co_return co_await WXLoginSteps(std::move(authCode));
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        Reports().DoLoginResult(DO_LOGIN_TYPE_WECHAT, failure);
        AppLogger::Default().Error("wx login fail: " + ErrorExtensions::FullText(failure));
    }
    co_return nullptr;
}

engine::Task<std::shared_ptr<UserInfo>> UserManager::WXLoginSteps(std::string authCode) {
    PostJSONDataRequest<WXLoginData> loginRequest("/weChatLogin");
    loginRequest.Add("code", authCode);
    const WXLoginData loginData = co_await Requests().RequestDataAsync(loginRequest);

    // No UserInfo exists yet, so the request is created without a user and the token just received
    // is added by hand. The answer supplies the user id that the record below is built with.
    auto stateRequest = co_await CreateRequest<UserState>("/ustate", nullptr);
    stateRequest.Add("token", loginData.accessToken.token);
    const UserState state = co_await Requests().RequestDataAsync(stateRequest);

    // Saved (and the specimen list loaded) by HandleLoginUser only once the
    // whole login has succeeded, so a failed login leaves no user file.
    auto user = std::make_shared<UserInfo>(state.UserId, loginData);
    user->ApplyState(state);
    AppInstance::SetLoginType(LOGIN_TYPE_THIRD_PARTY);
    co_await HandleLoginUser(user, "");
    Reports().DoLoginResult(DO_LOGIN_TYPE_WECHAT);
    onUserLogin.Invoke(user);
    co_return user;
}

// The order matters: the id is checked before it can reach a path, the profile is completed before
// it is saved, and the user becomes current only after the file is written. A failure in the first
// three steps therefore leaves the previous _currentUser in place.
engine::Task<void> UserManager::HandleLoginUser(std::shared_ptr<UserInfo> userInfo, std::string phone) {
    // The id names the user's directories.
    FileUtils::CheckPathComponent(userInfo->UserId, "user id");
    if (userInfo->NeedSetupUserInfo()) {
        co_await AutoFillUserInfo(userInfo);
    }
    co_await userInfo->WriteToFileAsync();
    _userMessage = userInfo->userMessage;
    _currentUser = userInfo;
    _extInfo = co_await UserExtInfo::CreateNewForUser(userInfo->UserId, phone);
    co_await userInfo->UpdateResourceAsync(true);
    TrackManager::Manager().AddEventAsync(TrackManager::APP_TRACK_EVENT_USER_REGISTER);
}

engine::Task<void> UserManager::AutoFillUserInfo(std::shared_ptr<UserInfo> userInfo) {
    co_await DoFillUserInfoAuto(userInfo);
    // Asked with the start-up rule, so a refresh token with 3000 seconds left (below the 3600
    // required) gives no state. That becomes an exception here, since the login must not go on
    // with an incomplete profile.
    const std::optional<UserState> state = co_await ReqeustUserStateAsync(userInfo, true);
    if (!state) {
        throw std::runtime_error("auto fill user info fail");
    }
    userInfo->ApplyState(*state);
}

engine::Task<void> UserManager::DoFillUserInfoAuto(std::shared_ptr<UserInfo> userInfo) {
    try {
        auto request = co_await CreateRequest<BaseData>("/fillUserInfoAuto", userInfo);
        co_await Requests().RequestDataAsync(request);
        BussinessReport::Reporter().SetupUserResult(SETUP_USER_AUTO_FILLED);
    } catch (...) {
        BussinessReport::Reporter().SetupUserResult(SETUP_USER_AUTO_FILL_FAILED);
        throw;
    }
}

// An empty result comes only from the start-up expiry check; a failed request throws after it is
// reported. With forStartup false the refresh token is not looked at here.
engine::Task<std::optional<UserState>> UserManager::ReqeustUserStateAsync(std::shared_ptr<UserInfo> userInfo,
                                                                          bool forStartup) {
    AppLogger::Default().Info("start request user state");
    // At 3599 seconds left the check stops the restore, at exactly 3600 the request still goes
    // out.
    if (forStartup && userInfo->RefreshToken.IsExpired(true)) {
        AppLogger::Default().Error("refresh token expire when startup, quit");
        co_return std::nullopt;
    }
    try {
        auto request = co_await CreateRequest<UserState>("/ustate", userInfo);
        UserState state = co_await Requests().RequestDataAsync(request);
        Reports().UserStateResult();
        co_return std::move(state);
    } catch (...) {
        Reports().UserStateResult(std::current_exception());
        throw;
    }
}

engine::Task<std::shared_ptr<UserInfo>> UserManager::CheckLoginStateAsync() {
    // Declared outside the try so the catch can tell how far the check got: while stored is null,
    // the failure came from reading the record, not from asking the server.
    std::shared_ptr<UserInfo> stored;
    std::shared_ptr<UserInfo> restored;
    try {
        stored = co_await ReadStoredLoginAsync();
        if (stored) {
            restored = co_await RestoreLoginAsync(stored);
        }
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        AppLogger::Default().Error("check login state failed: " + ErrorExtensions::FullText(failure));
        // A time-out during the restore keeps the files and only resets memory. An unreadable
        // record, a bad user id or a refusal by the server goes to ClearUserInfo, as trying again
        // would not help.
        if (stored && !IsLoginRefused(*stored, failure)) {
            // Offline, or the server had a bad moment: this run goes on logged
            // out and the next start tries the stored login again.
            ForgetLogin();
        } else {
            ClearUserInfo();
        }
    }
    _isCheckLoginStatusComplete = true;
    co_return restored;
}

engine::Task<std::shared_ptr<UserInfo>> UserManager::ReadStoredLoginAsync() {
    AppLogger::Default().Info("start check login state");
    // Without the privacy consent the stored login is deleted unread, and no request is made for
    // it.
    if (!AppInstance::IsPrivacyAgree()) {
        ClearUserInfo();
        co_return nullptr;
    }
    std::shared_ptr<UserInfo> user = co_await UserInfo::ReadLocalUserInfoAsync();
    if (!user) {
        ClearUserInfo();
        co_return nullptr;
    }
    // The id comes from a file and names the user's directories.
    FileUtils::CheckPathComponent(user->UserId, "user id");
    co_return user;
}

// No state means the refresh token is about to run out, so the login is cleared rather than kept
// for the next start. If ReadAsync throws after _currentUser is set, CheckLoginStateAsync undoes
// that, as both of its failure branches reset the memory state.
engine::Task<std::shared_ptr<UserInfo>> UserManager::RestoreLoginAsync(std::shared_ptr<UserInfo> user) {
    std::optional<UserState> state = co_await ReqeustUserStateAsync(user, true);
    if (!state) {
        ClearUserInfo();
        co_return nullptr;
    }
    // Must be copied before the next line moves the state away.
    _userMessage = state->userMessage;
    co_await user->UpdateStateAsync(std::move(*state), true);
    _currentUser = user;
    _extInfo = co_await UserExtInfo::ReadAsync(user->UserId);
    co_return user;
}

// An exception_ptr can only be inspected by rethrowing it. An invalid-code answer other than
// RELOGIN_CODE counts as a refusal only if the access token has expired, without the start-up
// margin; other exception types never do.
bool UserManager::IsLoginRefused(const UserInfo& stored, const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const DataRequestInvalidCodeException& refusal) {
        // The state request goes out only with a fresh access token, so a
        // token that still needs renewing means the renewal was refused.
        return refusal.code == DataRequestInvalidCodeException::RELOGIN_CODE || stored.AccessToken().IsExpired(false);
    } catch (...) {
        return false;
    }
}

// Also run when no stored record is found, so a side file left without its user file is removed as
// well.
void UserManager::ClearUserInfo() {
    AppLogger::Default().Info("clear login user info");
    ForgetLogin();
    UserInfo::DeleteLocalUser();
    UserExtInfo::DeleteExtInfo();
}

// Fires no event: onUserLogout is left to Logout and LogoffAsync.
void UserManager::ForgetLogin() {
    _currentUser = nullptr;
    _userMessage.reset();
    _extInfo.reset();
}

engine::Task<std::shared_ptr<UserInfo>> UserManager::UpdateUserInfoAsync(std::string name, std::string avatarId,
                                                                         std::string area, std::string birthday) {
    // Outside the try, so a call without a logged-in user throws without filing a profile report.
    std::shared_ptr<UserInfo> user = RequireCurrentUser("empty current user info");
    try {
        JSON userInfo = JSON::object();
        // The values are copied into the request because they are moved into the user record once
        // the server has accepted them.
        userInfo["name"] = name;
        userInfo["avatarId"] = avatarId;
        userInfo["area"] = area;
        userInfo["birthday"] = birthday;
        auto request = co_await CreateRequest<BaseData>("/fillUserInfo", user);
        request.Add("userInfo", std::move(userInfo));
        co_await Requests().RequestDataAsync(request);
        Reports().FillUserInfoResult();
    } catch (...) {
        Reports().FillUserInfoResult(std::current_exception());
        throw;
    }
    if (!IsCurrent(user)) {
        co_return user;  // logged out meanwhile: saving would bring the login back
    }
    co_await user->UpdateAsync(std::move(name), std::move(avatarId), std::move(area), std::move(birthday));
    onUserInfoUpdate.Invoke(user);
    co_return user;
}

engine::Task<std::shared_ptr<UserInfo>> UserManager::RefreshUserInfo(bool updateResource) {
    std::shared_ptr<UserInfo> user = RequireCurrentUser("当前用户未登录");
    std::optional<UserState> state = co_await ReqeustUserStateAsync(user, false);
    // With forStartup false a failed request throws, so in practice this returns early when the
    // user was logged out or replaced during the wait.
    if (!state || !IsCurrent(user)) {
        co_return user;
    }
    co_await user->UpdateStateAsync(std::move(*state), updateResource);
    onUserInfoUpdate.Invoke(user);
    co_return user;
}

engine::Task<void> UserManager::GetCodeForBindAsync(std::string phone) {
    std::shared_ptr<UserInfo> user = RequireCurrentUser("未登录");
    PostJSONDataRequest<BaseData> request("/getCodeForBind");
    request.Add("accessToken", co_await user->GetAccessTokenAsync()).Add("phone", phone);
    co_await Requests().RequestDataAsync(request);
}

engine::Task<void> UserManager::BindPhoneAsync(std::string phone, std::string code) {
    std::shared_ptr<UserInfo> user = RequireCurrentUser("未登录");
    PostJSONDataRequest<BaseData> request("/bindPhone");
    request.Add("accessToken", co_await user->GetAccessTokenAsync()).Add("phone", phone).Add("verifyCode", code);
    co_await Requests().RequestDataAsync(request);
    // Reached only once the server has accepted the code; a failed request leaves the flag as it
    // was.
    user->IsPhoneBinded = true;
    // A user who logged out meanwhile keeps the change in memory only.
    if (IsCurrent(user)) {
        co_await user->WriteToFileAsync();
    }
}

// Purely local, with no request to the server. The login is cleared before the event, so listeners
// find no current user.
void UserManager::Logout() {
    GuideSceneDataManager::Manager().LoadAsync();
    ClearUserInfo();
    SpecimenManager::Manager().ResetCurrentSpecimen();
    onUserLogout.Invoke();
}

engine::Task<void> UserManager::LogoffAsync(std::string code) {
    GuideSceneDataManager::Manager().LoadAsync();
    std::shared_ptr<UserInfo> user = _currentUser;
    // With nobody logged in there is nothing to delete on the server: leftovers are cleared, and
    // no report or logout event follows.
    if (!user) {
        ClearUserInfo();
        co_return;
    }
    try {
        auto request = co_await CreateRequest<BaseData>("/logoff", user);
        request.Add("code", code);
        co_await Requests().RequestDataAsync(request);
        // Cleared only after the server has confirmed, so a wrong code or a lost connection leaves
        // the user logged in and able to try again.
        ClearUserInfo();
        Reports().LogoffResult();
        SpecimenManager::Manager().ResetCurrentSpecimen();
        onUserLogout.Invoke();
    } catch (...) {
        Reports().LogoffResult(std::current_exception());
        throw;
    }
}

std::optional<UserMessage> UserManager::Campaign() const {
    return _userMessage ? _userMessage : AppInstance::TestCampaign;
}

// The id check matters while logins change: HandleLoginUser makes the new user current before its
// side record is created, so _extInfo may still belong to the previous user during that wait.
std::optional<UserExtInfo> UserManager::ExtInfo() const {
    if (_currentUser && _extInfo && _extInfo->userId == _currentUser->UserId) {
        return _extInfo;
    }
    return std::nullopt;
}

// Compares the objects, not the ids: the same person logging in again gets a new record, and the
// old one no longer counts as current.
bool UserManager::IsCurrent(const std::shared_ptr<UserInfo>& user) const { return user == _currentUser; }

// Returns an owning copy, which keeps the record alive through the caller's waits even if a logout
// resets _currentUser.
std::shared_ptr<UserInfo> UserManager::RequireCurrentUser(const char* message) const {
    if (!_currentUser) {
        throw std::runtime_error(message);
    }
    return _currentUser;
}

}  // namespace ktplox
