/*
 * Exercises the login check made at start-up, using the files of an earlier login and a scripted
 * server. EarlierLogin leaves those files behind while the process forgets the user, and Check
 * then runs frames until the completion flag is set. The login is either restored, ended with both
 * files deleted, or left on disk because no answer settled its state. The table tests run their
 * cases in one fixture, so each round must reset the scripts, the completion flag and the clock.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "account/AccountFixture.h"
#include "app/foundation/AppPrefs.h"
#include "app/foundation/DataRequestException.h"
#include "app/foundation/HTTPRequestManager.h"
#include "app/track/TrackManager.h"
#include "devserver/StartupEndpoints.h"
#include "engine/io/Settings.h"

namespace ktplox {
namespace {

using devserver::Reply;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

class StoredLoginTest : public testing::AccountFixture {
protected:
    // The time-out setting outlives a single test, so it is removed here even though only one test
    // sets it.
    void TearDown() override {
        engine::Settings::Unset(HTTPRequestManager::REQUEST_TIMEOUT_SETTING);
        AccountFixture::TearDown();
    }

    // A login of an earlier run: its files stay, the process forgets it.
    std::shared_ptr<UserInfo> EarlierLogin() {
        auto user = LogIn();
        // Not Logout, which would delete the user file that the check is meant to find.
        users.SetCurrentUser(nullptr);
        // Drops the requests of the login itself, so that the tests see only what the check sends.
        server->ClearRequests();
        return user;
    }

    // Runs the check and tells whether both files were gone by the frame in
    // which the flag became true.
    std::shared_ptr<UserInfo> Check(bool* filesGoneWhenFlagged = nullptr, double frameSeconds = 0.0) {
        std::size_t logins = 0;
        users.onUserLogin.Add([&](const std::shared_ptr<UserInfo>&) { ++logins; });
        const auto check = users.CheckLoginStateAsync();
        bool goneAtFlag = false;
        EXPECT_TRUE(loop.RunUntil([&] {
            if (users.IsCheckLoginStatusComplete()) {
                // Sampled in the frame where the flag is first seen. Looking after the loop would
                // miss a deletion that finishes later than the flag.
                goneAtFlag = !UserFileExists() && !SideFileExists();
                return true;
            }
            return false;
        }, ANSWER_WAIT, frameSeconds));
        if (filesGoneWhenFlagged) {
            *filesGoneWhenFlagged = goneAtFlag;
        }
        // The task has to be complete by the time the flag is seen, and its result is read right
        // after.
        EXPECT_TRUE(check.IsCompleted());
        EXPECT_EQ(logins, 0u) << "a restored login raises no login event";
        return check.Result();
    }
};

TEST_F(StoredLoginTest, StoredLoginIsRestoredAtTheNextStart) {
    const auto earlier = EarlierLogin();
    // Counted after the login, so any event added by the check shows up as a difference.
    const auto registered = TrackManager::Manager().Events().size();
    // A restored login must leave the stored login type alone; the check below expects the same
    // "9".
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
    // The access token lives 7200 seconds, so it counts as expired at exactly this moment, while
    // the refresh token is still good.
    now += 7200;

    const auto user = Check();

    ASSERT_NE(user, nullptr);
    // The specimen list of this user is loaded already in this process.
    EXPECT_THAT(ApiPaths(), ElementsAre("/getAccessToken", "/ustate"));
    EXPECT_THAT(LastBodyKeys("/getAccessToken"), ElementsAre("cid", "client", "devId", "ver", "userId", "refreshToken"));
    EXPECT_NE(user->AccessToken().token, earlier->AccessToken().token);
    // The renewed token must reach the file too, or the next start would read the expired one
    // again.
    EXPECT_EQ(Value(UserInfo::ReadLocalUserInfoAsync())->AccessToken().token, user->AccessToken().token);
}

TEST_F(StoredLoginTest, CheckThatEndsTheLoginClearsBothFilesBeforeTheFlag) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
        const char* requested;  // the last API path the check sent; "" for none
        const char* logged;
    };
    // Each of these answers means that the login is over. In the second case the 30 days of the
    // refresh token are used up but for 3599 seconds, one second less than the hour the check
    // demands, so it quits without sending a request.
    const Case cases[] = {
        {"no consent", [] { AppPrefs::PutInt(AppInstance::IS_AGREE_PRIVACY_KEY, 2); }, "", "clear login user info"},
        {"refresh token with less than an hour left",
         [this] { now += 30 * 24 * 3600 - 3599; }, "", "refresh token expire when startup, quit"},
        {"server asks for a new login",
         [this] {
             // The text logged for this code is the exception's own and not the server's message,
             // whereas the refused renewal below logs what the server said.
             server->Script("/talmorith/ustate",
                            Reply::Api(DataRequestInvalidCodeException::RELOGIN_CODE, "登录已过期"));
         },
         "/ustate", "check login state failed: ktplox::DataRequestInvalidCodeException: 请重新登录"},
        {"renewal of the access token refused",
         [this] {
             // The access token must have expired first, or the check would never ask for a new
             // one.
             now += 7200;
             server->Script("/talmorith/getAccessToken", Reply::Api(devserver::INVALID_PARAMETERS_CODE, "参数错误"));
         },
         "/getAccessToken", "check login state failed: ktplox::DataRequestInvalidCodeException: 参数错误"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case withdraws consent, so it is granted again before the next login.
        AppPrefs::PutInt(AppInstance::IS_AGREE_PRIVACY_KEY, 1);
        server->ClearScripts();
        EarlierLogin();
        scriptedHost->ClearCalls();
        users.SetCheckLoginStatusComplete(false);
        // Runs after the login, which would otherwise meet the moved clock or the scripted
        // refusals itself.
        c.prepare();

        bool filesGone = false;
        EXPECT_EQ(Check(&filesGone), nullptr);

        EXPECT_TRUE(filesGone);
        EXPECT_EQ(users.CurrentUser(), nullptr);
        const auto paths = ApiPaths();
        EXPECT_EQ(paths.empty() ? "" : paths.back(), c.requested);
        EXPECT_THAT(LoggedText(), HasSubstr(c.logged));
        // Otherwise the shifts of the clock would add up from case to case.
        now = START_TIME;
    }
}

TEST_F(StoredLoginTest, NoConsentReadsNoFile) {
    EarlierLogin();
    AppPrefs::PutInt(AppInstance::IS_AGREE_PRIVACY_KEY, 2);
    scriptedHost->ClearCalls();
    EXPECT_EQ(Check(), nullptr);
    EXPECT_THAT(LoggedText(), Not(HasSubstr("start read local user info")));
    // Without consent the files are deleted unread.
    EXPECT_THAT(LoggedText(), HasSubstr("delete local user info file"));
}

// Offline, or a server in trouble: nothing says the login is over, so this
// run goes on logged out and the next start tries again.
TEST_F(StoredLoginTest, CheckWithoutAnAnswerOnTheLoginKeepsTheFilesForTheNextStart) {
    // Kept short so that the case with the five-second delay runs into the time-out.
    engine::Settings::Set(HTTPRequestManager::REQUEST_TIMEOUT_SETTING, 250);
    // Long enough that cutting the connection after 10 bytes breaks the answer off in the middle.
    const std::string body(200, 'x');
    struct Case {
        const char* name;
        std::function<void()> prepare;
        const char* logged;
    };
    // None of these says anything about the login itself: the transport fails, the server is in
    // trouble, or the answer cannot be used. The last case fails one step earlier, while renewing
    // the token, and must be treated alike.
    const Case cases[] = {
        {"connection dropped",
         [&] { server->Script("/talmorith/ustate", Reply::Raw(body).WithCutAfter(10)); }, "HttpTransportError"},
        {"time-out",
         [&] { server->Script("/talmorith/ustate", Reply::Raw(body).WithDelay(std::chrono::seconds(5))); },
         "HttpTransportError"},
        {"server error", [&] { server->Script("/talmorith/ustate", Reply::Status(503)); }, "HttpFailException"},
        {"server busy", [&] { server->Script("/talmorith/ustate", Reply::Api(500001, "服务繁忙")); }, "服务繁忙"},
        {"answer that is no envelope", [&] { server->Script("/talmorith/ustate", Reply::Garbage()); },
         "DecryptDataFailException"},
        {"state without user id",
         [&] { server->Script("/talmorith/ustate", Reply::Success({{"userInfo", {{"name", "x"}}}})); },
         "JSONFormatException"},
        {"renewal hit a server error",
         [&] {
             now += 7200;
             server->Script("/talmorith/getAccessToken", Reply::Status(500));
         },
         "HttpFailException"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server->ClearScripts();
        const auto earlier = EarlierLogin();
        scriptedHost->ClearCalls();
        users.SetCheckLoginStatusComplete(false);
        c.prepare();

        // Frames move the clock so that retries of the transport come due.
        EXPECT_EQ(Check(nullptr, 1.0), nullptr);

        EXPECT_EQ(users.CurrentUser(), nullptr);
        // The side file stays on disk, but its content must not be offered while nobody is logged
        // in.
        EXPECT_FALSE(users.ExtInfo().has_value());
        EXPECT_TRUE(UserFileExists());
        EXPECT_TRUE(SideFileExists());
        EXPECT_THAT(LoggedText(), HasSubstr("check login state failed: "));
        EXPECT_THAT(LoggedText(), HasSubstr(c.logged));

        // Plays the next start with a healthy server. The clock is not yet set back, so after the
        // last case this check also has to renew the access token.
        server->ClearScripts();
        users.SetCheckLoginStatusComplete(false);
        const auto restored = Check();
        ASSERT_NE(restored, nullptr) << "the next start restores the login";
        EXPECT_EQ(restored->UserId, earlier->UserId);
        now = START_TIME;
    }
}

TEST_F(StoredLoginTest, MissingFileAnswersNoneAndSetsTheFlag) {
    EXPECT_EQ(Check(), nullptr);
    // The flag must be set even when there is nothing to check, or whoever waits for it would
    // never go on.
    EXPECT_TRUE(users.IsCheckLoginStatusComplete());
    EXPECT_TRUE(server->Requests().empty());
}

TEST_F(StoredLoginTest, RefreshTokenWithAnHourLeftIsStillRestored) {
    EarlierLogin();
    // Exactly 3600 seconds remain, the smallest rest that is accepted; the table above covers
    // 3599. The access token ran out long ago and is renewed on the way.
    now += 30 * 24 * 3600 - 3600;
    EXPECT_NE(Check(), nullptr);
}

TEST_F(StoredLoginTest, SideFileOfAnotherUserGivesNoExtInfo) {
    EarlierLogin();
    // Replaces the side file with one for a different user id. The mismatch costs only the extra
    // info and that file; the login itself is still restored.
    Value(UserExtInfo::CreateNewForUser("999999", "13800000000"));

    ASSERT_NE(Check(), nullptr);

    EXPECT_FALSE(users.ExtInfo().has_value());
    EXPECT_FALSE(SideFileExists());
}

}  // namespace
}  // namespace ktplox
