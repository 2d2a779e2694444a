#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "account/AccountFixture.h"
#include "app/foundation/AppPrefs.h"
#include "app/track/TrackManager.h"

namespace ktplox {
namespace {

using devserver::Reply;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

class StoredLoginTest : public testing::AccountFixture {
protected:
    // A login of an earlier run: its files stay, the process forgets it.
    std::shared_ptr<UserInfo> EarlierLogin() {
        auto user = LogIn();
        users.SetCurrentUser(nullptr);
        server->ClearRequests();
        return user;
    }

    // Runs the check and tells whether both files were gone by the frame in
    // which the flag became true.
    std::shared_ptr<UserInfo> Check(bool* filesGoneWhenFlagged = nullptr) {
        std::size_t logins = 0;
        users.onUserLogin.Add([&](const std::shared_ptr<UserInfo>&) { ++logins; });
        const auto check = users.CheckLoginStateAsync();
        bool goneAtFlag = false;
        EXPECT_TRUE(loop.RunUntil([&] {
            if (users.IsCheckLoginStatusComplete()) {
                goneAtFlag = !UserFileExists() && !SideFileExists();
                return true;
            }
            return false;
        }, ANSWER_WAIT, 0.0));
        if (filesGoneWhenFlagged) {
            *filesGoneWhenFlagged = goneAtFlag;
        }
        EXPECT_TRUE(check.IsCompleted());
        EXPECT_EQ(logins, 0u) << "a restored login raises no login event";
        return check.Result();
    }
};

TEST_F(StoredLoginTest, StoredLoginIsRestoredAtTheNextStart) {
    const auto earlier = EarlierLogin();
    const auto registered = TrackManager::Manager().Events().size();
    AppInstance::SetLoginType("9");

    const auto user = Check();

    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->UserId, earlier->UserId);
    EXPECT_EQ(users.CurrentUser(), user);
    EXPECT_THAT(ApiPaths(), ::testing::Contains("/ustate"));
    EXPECT_THAT(LastBodyKeys("/ustate"), ElementsAre("cid", "client", "devId", "ver", "userId", "token"));
    ASSERT_TRUE(users.ExtInfo().has_value());
    EXPECT_EQ(users.ExtInfo()->policyIdentifier, "678");
    EXPECT_EQ(TrackManager::Manager().Events().size(), registered) << "no registration event";
    EXPECT_EQ(AppInstance::LoginType(), "9");
    EXPECT_TRUE(UserFileExists());
}

TEST_F(StoredLoginTest, ExpiredAccessTokenIsRefreshedBeforeTheStateRequest) {
    const auto earlier = EarlierLogin();
    now += 7200;

    const auto user = Check();

    ASSERT_NE(user, nullptr);
    // The specimen list of this user is loaded already in this process.
    EXPECT_THAT(ApiPaths(), ElementsAre("/getAccessToken", "/ustate"));
    EXPECT_THAT(LastBodyKeys("/getAccessToken"), ElementsAre("cid", "client", "devId", "ver", "userId", "refreshToken"));
    EXPECT_NE(user->AccessToken().token, earlier->AccessToken().token);
    EXPECT_EQ(Value(UserInfo::ReadLocalUserInfoAsync())->AccessToken().token, user->AccessToken().token);
}

TEST_F(StoredLoginTest, EveryFailedCheckClearsBothFilesBeforeTheFlag) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
        bool stateRequested;
        const char* logged;
    };
    const Case cases[] = {
        {"no consent", [] { AppPrefs::PutInt(AppInstance::IS_AGREE_PRIVACY_KEY, 2); }, false, ""},
        {"refresh token with less than an hour left",
         [this] { now += 30 * 24 * 3600 - 3599; }, false, "refresh token expire when startup, quit"},
        {"state refused",
         [this] { server->Script("/talmorith/ustate", Reply::Api(500001, "服务繁忙")); }, true,
         "check login state failed: 服务繁忙"},
        {"state without user id",
         [this] { server->Script("/talmorith/ustate", Reply::Success({{"userInfo", {{"name", "x"}}}})); },
         true, "check login state failed: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppPrefs::PutInt(AppInstance::IS_AGREE_PRIVACY_KEY, 1);
        server->ClearScripts();
        EarlierLogin();
        scriptedHost->ClearCalls();
        users.SetCheckLoginStatusComplete(false);
        c.prepare();

        bool filesGone = false;
        EXPECT_EQ(Check(&filesGone), nullptr);

        EXPECT_TRUE(filesGone);
        EXPECT_EQ(users.CurrentUser(), nullptr);
        EXPECT_EQ(RequestsTo("/ustate").empty(), !c.stateRequested);
        EXPECT_THAT(LoggedText(), HasSubstr(c.logged));
        now = START_TIME;
    }
}

TEST_F(StoredLoginTest, MissingFileAnswersNoneAndSetsTheFlag) {
    EXPECT_EQ(Check(), nullptr);
    EXPECT_TRUE(users.IsCheckLoginStatusComplete());
    EXPECT_TRUE(server->Requests().empty());
}

TEST_F(StoredLoginTest, RefreshTokenWithAnHourLeftIsStillRestored) {
    EarlierLogin();
    now += 30 * 24 * 3600 - 3600;
    EXPECT_NE(Check(), nullptr);
}

TEST_F(StoredLoginTest, SideFileOfAnotherUserGivesNoExtInfo) {
    EarlierLogin();
    Value(UserExtInfo::CreateNewForUser("999999", "13800000000"));

    ASSERT_NE(Check(), nullptr);

    EXPECT_FALSE(users.ExtInfo().has_value());
    EXPECT_FALSE(SideFileExists());
}

}  // namespace
}  // namespace ktplox
