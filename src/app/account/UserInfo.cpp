/*
 * Keeps one user's profile and tokens in memory and carries them to and from the enciphered user
 * file. A record starts from JSON or from a WeChat login; LocalJSON writes the member names that
 * the JSON constructor reads, so a saved record can be loaded again. GetAccessTokenAsync leads
 * through RefreshAccessToken to one shared request, and the profile updates change the fields
 * first and save afterwards. The asynchronous methods call shared_from_this, so the record must
 * already be owned by a shared_ptr when they run.
 */
#include "app/account/UserInfo.h"

#include <stdexcept>
#include <utility>

#include "app/account/EncipheredFile.h"
#include "app/account/UserManager.h"
#include "app/foundation/AppLogger.h"
#include "app/foundation/CryptoUtils.h"
#include "app/foundation/DataLayout.h"
#include "app/foundation/ErrorExtensions.h"
#include "app/foundation/FileUtils.h"
#include "app/foundation/HTTPRequestManager.h"
#include "app/foundation/ReportManager.h"
#include "app/laboratory/SpecimenManager.h"
#include "engine/io/Files.h"

namespace ktplox {
namespace {

// A missing text becomes "", which the rest of the class treats as not set.
std::string OptText(const JSON& object, const char* name) {
    return JSONExtensions::OptString(object, name, "").value_or("");
}

// Older answers spell the member "avatartId".
std::string AvatarIdOf(const JSON& userInfo) {
    // An empty "avatarId" counts as missing: with "avatarId" "" and "avatartId" "7" the result is
    // "7", while a filled "avatarId" wins over the other spelling.
    std::string avatarId = OptText(userInfo, "avatarId");
    return avatarId.empty() ? OptText(userInfo, "avatartId") : avatarId;
}

EncipheredFile UserFile() { return EncipheredFile(UserManager::UserInfoFile()); }

}  // namespace

// The tokens, the campaign and the binding flag sit at the top level of the JSON, the profile
// inside "userInfo". A missing "userId" does not throw here; it leaves UserId empty, which
// IsExpired then reports as expired.
UserInfo::UserInfo(const JSON& data)
    : RefreshToken(UserToken::FromJSON(data, "refreshToken", "refreshExpireTime", "refreshExp")),
      userMessage(UserMessage::FromCampaignOf(data)),
      IsPhoneBinded(JSONExtensions::OptBool(data, "isPhoneBinded", true)),
      _accessToken(UserToken::FromJSON(data, "accessToken", "accessExpireTime", "accessExp")) {
    const JSON& userInfo = JSONExtensions::GetObject(data, "userInfo");
    UserId = JSONExtensions::OptString(userInfo, "userId").value_or("");
    Nickname = OptText(userInfo, "name");
    AvatarId = AvatarIdOf(userInfo);
    Area = OptText(userInfo, "area");
    Birthday = OptText(userInfo, "birthday");
    UserDesc = OptText(userInfo, "idDesc");
}

// The profile texts stay empty, so NeedSetupUserInfo answers true until an update fills them in.
UserInfo::UserInfo(std::string userId, const WXLoginData& loginData)
    : UserId(std::move(userId)),
      RefreshToken(loginData.refreshToken),
      IsPhoneBinded(loginData.isPhoneBinded),
      _accessToken(loginData.accessToken) {}

engine::Task<std::string> UserInfo::GetAccessTokenAsync() {
    // Keeps the record alive across the wait, even if the caller or UserManager lets go of it
    // meanwhile.
    const auto self = shared_from_this();
    if (_accessToken.IsExpired(false)) {
        co_await RefreshAccessToken();
    }
    co_return _accessToken.token;
}

engine::Task<void> UserInfo::RefreshAccessToken() {
    // If two callers find the token expired at the same time, the first starts the request and the
    // second gets the same task, so one request serves both. Once that task has completed, the
    // next call starts a new one.
    if (!_refreshing.IsValid() || _refreshing.IsCompleted()) {
        _refreshing = SendRefreshRequest();
    }
    return _refreshing;
}

engine::Task<void> UserInfo::SendRefreshRequest() {
    const auto self = shared_from_this();
    AppLogger::Default().Info("refresh access token");
    // Thrown before the try, so an expired refresh token sends no request and is not reported as
    // an access token result.
    if (RefreshToken.IsExpired(false)) {
        AppLogger::Default().Error("refresh token expired");
        throw std::runtime_error("refresh token is expired");
    }
    try {
        auto request = co_await UserManager::CreateRequest<UserToken>("/getAccessToken", nullptr);
        request.Add("userId", UserId).Add("refreshToken", RefreshToken.token);
        // The old token is replaced when the answer has arrived; a failed request leaves it
        // untouched.
        _accessToken = co_await HTTPRequestManager::Manager().RequestDataAsync(request);
        ReportManager::Manager().AccessTokenResult();
        // The file belongs to whoever is logged in: a record that is not (or
        // no longer) current keeps its new token in memory, and a login
        // saves it when it makes the record current.
        if (UserManager::Manager().CurrentUser().get() == this) {
            co_await WriteToFileAsync();
        }
    } catch (...) {
        ReportManager::Manager().AccessTokenResult(std::current_exception());
        // Passed on so that whoever waits for the shared task learns that there is no new token.
        throw;
    }
}

engine::Task<void> UserInfo::WriteToFileAsync() {
    const auto self = shared_from_this();
    AppLogger::Default().Info("start write user info to local");
    // The text is fixed before the wait, so a field changed during the write is not part of this
    // save and needs another one.
    const std::string json = LocalJSONText();
    AppLogger::Default().Verbose("user info: " + ToString());
    co_await UserFile().WriteAsync(json);
    AppLogger::Default().Info("write user info success");
}

engine::Task<std::shared_ptr<UserInfo>> UserInfo::ReadLocalUserInfoAsync() {
    AppLogger::Default().Info("start read local user info");
    try {
        const EncipheredFile file = UserFile();
        const auto bytes = co_await file.ReadAsync();
        if (!bytes) {
            // ReadAsync gives nothing both for a missing file and for one it cannot read. If the
            // file is there, the case is raised as an error, which the catch below logs; a missing
            // file is the normal state before a first login.
            if (engine::Files::Exists(file.Path())) {
                throw engine::IOException("cannot read \"" + file.Path().string() + "\"");
            }
            AppLogger::Default().Info("local user info file not exists");
            co_return nullptr;
        }
        const std::optional<std::string> text = CryptoUtils::DecryptToString(*bytes);
        if (!text || text->empty()) {
            AppLogger::Default().Error("invalid local user info");
            co_return nullptr;
        }
        auto user = std::make_shared<UserInfo>(JSON::parse(*text));
        AppLogger::Default().Verbose("local user info: " + user->ToString());
        // Also true for a record without a user id, so such a file never yields a user.
        if (user->IsExpired()) {
            AppLogger::Default().InfoFromat("local user info is expired, uid: {0}, refresh token: {1}", user->UserId,
                                            user->RefreshToken);
            co_return nullptr;
        }
        co_return user;
    } catch (...) {
        // Failures in reading, parsing or building the record end here and become null, so callers
        // see the same answer as for a missing file and the log holds the difference.
        AppLogger::Default().Error("read local user info fail: " +
                                   ErrorExtensions::RequestFailInternalMessage(std::current_exception()));
    }
    co_return nullptr;
}

void UserInfo::DeleteLocalUser() {
    AppLogger::Default().Info("delete local user info file");
    UserFile().Delete();
}

// Texts are taken over as they come: an empty one in the state clears the field.
void UserInfo::ApplyState(const UserState& state) {
    Nickname = state.UserName;
    AvatarId = state.AvatarId;
    Area = state.Area;
    Birthday = state.Birthday;
    UserDesc = state.UserDesc;
}

engine::Task<void> UserInfo::UpdateStateAsync(UserState state, bool updateResource) {
    const auto self = shared_from_this();
    AppLogger::Default().Info("update user state");
    // The fields change before the save. If the save throws, memory keeps the new texts, the file
    // is not known to hold them, and the resource step is not reached.
    ApplyState(state);
    co_await WriteToFileAsync();
    co_await UpdateResourceAsync(updateResource);
}

engine::Task<void> UserInfo::UpdateAsync(std::string name, std::string avatarId, std::string area,
                                         std::string birthday) {
    // This is a plain function, not a coroutine, so the fields are already set when it returns;
    // the task it hands back stands for the save alone.
    Nickname = std::move(name);
    AvatarId = std::move(avatarId);
    Area = std::move(area);
    Birthday = std::move(birthday);
    return WriteToFileAsync();
}

engine::Task<void> UserInfo::UpdateResourceAsync(bool updateResource) {
    if (!updateResource) {
        // A finished task lets callers wait in either case without asking which one it was.
        return engine::CompletedTask();
    }
    return SpecimenManager::Manager().LoadAsync(shared_from_this());
}

bool UserInfo::IsExpired() const { return UserId.empty() || RefreshToken.IsExpired(false); }

// Birthday and UserDesc do not count: a user with name, avatar and area is complete without them.
bool UserInfo::NeedSetupUserInfo() const { return Nickname.empty() || AvatarId.empty() || Area.empty(); }

std::string UserInfo::UserCacheDataDir() const {
    // Although const, this touches the disk on each call, creating the directory if needed.
    std::string dir = FileUtils::UserDir(DataLayout::USER_DATA_DIR, UserId);
    FileUtils::CreateDirectoryIfNotExists(dir);
    return dir;
}

// A member added here must also be read by the JSON constructor under the same name and at the
// same level, or it is lost on the next load.
JSON UserInfo::LocalJSON() const {
    JSON json = JSON::object();
    json["accessToken"] = _accessToken.token;
    json["accessExpireTime"] = _accessToken.expireTime;
    json["refreshToken"] = RefreshToken.token;
    json["refreshExpireTime"] = RefreshToken.expireTime;
    JSON& userInfo = json["userInfo"] = JSON::object();
    userInfo["userId"] = UserId;
    userInfo["name"] = Nickname;
    userInfo["avatarId"] = AvatarId;
    userInfo["area"] = Area;
    userInfo["birthday"] = Birthday;
    userInfo["idDesc"] = UserDesc;
    json["isPhoneBinded"] = IsPhoneBinded;
    return json;
}

// The replace handler puts the Unicode replacement character in place of invalid UTF-8. With the
// library's default handler, dump would throw on a broken nickname and the record could not be
// saved.
std::string UserInfo::LocalJSONText() const { return LocalJSON().dump(-1, ' ', false, JSON::error_handler_t::replace); }

// Reading and writing the file put this text in the verbose log, so token texts must stay out of
// it.
std::string UserInfo::ToString() const {
    return "UserInfo(userId: " + UserId + ", name: " + Nickname + ", avatarId: " + AvatarId + ", area: " + Area +
           ", birthday: " + Birthday + ", desc: " + UserDesc + ", " + "accessToken: " + _accessToken.ToString() +
           ", " + "refreshToken: " + RefreshToken.ToString() + ", ";
}

}  // namespace ktplox
