/*
 * Runs phone, one-tap and WeChat logins end to end against a development server and checks what
 * each one sends, stores and announces. A login with a complete answer ends with a current user, a
 * local user file, a login type, one register event and a call to the login listeners. An
 * incomplete profile is first filled by the server and the state is fetched before the file is
 * written. Failures must leave no current user and no file. The fixture's Value and Failure
 * helpers run an asynchronous call to its result or its exception.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "account/AccountFixture.h"
#include "app/foundation/DataRequestException.h"
#include "app/track/TrackManager.h"
#include "devserver/AccountEndpoints.h"
#include "engine/core/Application.h"

namespace ktplox {
namespace {

using devserver::Reply;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

using Keys = std::vector<std::string>;

// Its id differs from the "test" campaign that some tests set in AppInstance, so the id alone
// tells which source Campaign() answered from.
const JSON CAMPAIGN = {{"id", "spring"}, {"popup", "https://pop/1"}, {"landingPage", "https://land/1"}};

class LoginTest : public testing::AccountFixture {
protected:
    void ConfigureServer(devserver::ServerOptions& options) override { options.accounts.campaign = CAMPAIGN; }

    // Counts the register events among those the track manager holds, so a test can demand exactly
    // one for a login and zero for a failure.
    std::size_t RegisterEvents() const {
        std::size_t count = 0;
        for (const auto& event : TrackManager::Manager().Events()) {
            count += event.eventName == TrackManager::APP_TRACK_EVENT_USER_REGISTER ? 1 : 0;
        }
        return count;
    }

    // Reads the user back from local storage, which lets a test compare what was persisted with
    // the object in memory.
    std::shared_ptr<UserInfo> StoredUser() { return Value(UserInfo::ReadLocalUserInfoAsync()); }
};

TEST_F(LoginTest, PhoneLoginSendsItsBodiesInOrderAndMakesTheUserCurrent) {
    std::vector<std::string> loggedIn;
    // Collecting ids rather than setting a flag also catches a listener that is called twice.
    users.onUserLogin.Add([&](const std::shared_ptr<UserInfo>& user) { loggedIn.push_back(user->UserId); });

    Value(users.RequestVerifyCodeAsync(PHONE));
    const auto user = Value(users.LoginAsync(PHONE, SMS_CODE));

    // ElementsAre compares order as well as content, so a moved, missing or extra key in the body
    // fails here.
    EXPECT_THAT(LastBodyKeys("/gcode"), ElementsAre("cid", "client", "devId", "ver", "pn"));
    EXPECT_THAT(LastBodyKeys("/login"), ElementsAre("cid", "client", "devId", "ver", "pn", "code", "device"));
    const JSON body = RequestsTo("/login").back().JsonBody().value();
    EXPECT_EQ(body["cid"], "1000");
    EXPECT_EQ(body["client"], "aphone");
    EXPECT_EQ(body["devId"], AppInstance::Uid());
    EXPECT_EQ(body["device"], DEVICE_JSON);
    EXPECT_EQ(body["pn"], PHONE);

    ASSERT_NE(user, nullptr);
    EXPECT_EQ(users.CurrentUser(), user);
    EXPECT_THAT(loggedIn, ElementsAre(user->UserId));
    EXPECT_EQ(AppInstance::LoginType(), "1");
    EXPECT_EQ(StoredUser()->LocalJSON(), user->LocalJSON());
    ASSERT_TRUE(users.ExtInfo().has_value());
    EXPECT_EQ(users.ExtInfo()->policyIdentifier, "678");
    EXPECT_EQ(RegisterEvents(), 1u);
    EXPECT_FALSE(user->NeedSetupUserInfo());
    EXPECT_FALSE(RequestsTo("/userSpecimenList").empty()) << "the specimen list is loaded for the new user";
}

TEST_F(LoginTest, IncompleteProfileIsFilledByTheServerBeforeTheFileIsWritten) {
    Value(users.RequestVerifyCodeAsync(PHONE));
    // Forgets the code request, so that the recorded paths below begin with the login itself.
    server->ClearRequests();
    const auto login = users.LoginAsync(PHONE, SMS_CODE);
    // Stop at the first request after the profile steps: the file must not exist before them.
    bool fileBeforeState = true;
    ASSERT_TRUE(loop.RunUntil([&] {
        // Samples the file on each check until the state request shows up, so the flag keeps the
        // last value seen before it. It starts as true, so the test also fails if no sample was
        // taken in time.
        if (RequestsTo("/ustate").empty()) {
            fileBeforeState = UserFileExists();
        }
        return login.IsCompleted();
    }, ANSWER_WAIT, 0.0));
    const auto user = login.Result();

    EXPECT_FALSE(fileBeforeState);
    const std::vector<std::string> paths = ApiPaths();
    ASSERT_GE(paths.size(), 3u);
    // Only the first three paths are fixed. Requests that follow the state request may come in a
    // different order.
    EXPECT_THAT(std::vector<std::string>(paths.begin(), paths.begin() + 3),
                ElementsAre("/login", "/fillUserInfoAuto", "/ustate"));
    EXPECT_THAT(LastBodyKeys("/fillUserInfoAuto"), ElementsAre("cid", "client", "devId", "ver", "userId", "token"));
    EXPECT_THAT(LastBodyKeys("/ustate"), ElementsAre("cid", "client", "devId", "ver", "userId", "token"));
    EXPECT_FALSE(user->Nickname.empty());
    EXPECT_FALSE(user->AvatarId.empty());
    EXPECT_FALSE(user->Area.empty());
    EXPECT_EQ(StoredUser()->Nickname, user->Nickname);
}

TEST_F(LoginTest, WrongCodeIsRefusedAndChangesNothing) {
    Value(users.RequestVerifyCodeAsync(PHONE));
    const auto failure = Failure(users.LoginAsync(PHONE, "000000"));
    try {
        // Rethrowing is the way to reach the type and fields of a stored exception. Any other type
        // lands in the last handler and fails the test.
        std::rethrow_exception(failure);
    } catch (const DataRequestInvalidCodeException& refused) {
        EXPECT_EQ(refused.code, devserver::WRONG_SMS_CODE);
        EXPECT_EQ(refused.errorMessage, "验证码错误");
    } catch (...) {
        ADD_FAILURE() << "not a refused code";
    }
    EXPECT_EQ(users.CurrentUser(), nullptr);
    EXPECT_FALSE(UserFileExists());
    EXPECT_EQ(RegisterEvents(), 0u);
}

TEST_F(LoginTest, OneTapBodyHoldsEachKeyOnceInItsOrder) {
    const auto user = Value(users.EasyLogin("carrier-token"));
    EXPECT_THAT(LastBodyKeys("/loginGetMobile"), ElementsAre("cid", "client", "devId", "ver", "accessToken", "device"));
    EXPECT_EQ(RequestsTo("/loginGetMobile").back().JsonBody().value()["accessToken"], "carrier-token");
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(AppInstance::LoginType(), "3");
    // The phone login above yields "678" here, while the one-tap login leaves the identifier
    // empty.
    EXPECT_EQ(users.ExtInfo()->policyIdentifier, "");
    EXPECT_EQ(users.Campaign()->id, "spring");
    EXPECT_EQ(RegisterEvents(), 1u);
}

TEST_F(LoginTest, WeChatLoginSendsOnlyTheCodeThenTheStateWithoutUserId) {
    // Set so that the check on the campaign can tell this value from the "spring" one the server
    // is configured with.
    AppInstance::TestCampaign = UserMessage("test", "https://test/pop", "https://test/land");
    std::size_t logins = 0;
    users.onUserLogin.Add([&](const std::shared_ptr<UserInfo>&) { ++logins; });

    const auto user = Value(users.WXLogin("wx-auth"));

    ASSERT_NE(user, nullptr);
    EXPECT_THAT(LastBodyKeys("/weChatLogin"), ElementsAre("code"));
    // The first state request is the one made during login. Unlike the phone login's state
    // request, it carries the token but no userId.
    EXPECT_THAT(Keys(RequestsTo("/ustate").front()), ElementsAre("cid", "client", "devId", "ver", "token"));
    EXPECT_FALSE(user->IsPhoneBinded);
    EXPECT_EQ(users.CurrentUser(), user);
    EXPECT_EQ(logins, 1u);
    EXPECT_EQ(AppInstance::LoginType(), "3");
    // The state answer's campaign is not kept.
    EXPECT_EQ(users.Campaign()->id, "test");
    EXPECT_EQ(StoredUser()->UserId, user->UserId);
    EXPECT_EQ(RegisterEvents(), 1u);
}

TEST_F(LoginTest, PhoneLoginKeepsTheAnswersCampaign) {
    AppInstance::TestCampaign = UserMessage("test", "https://test/pop", "https://test/land");
    LogIn();
    // The campaign from the login answer wins over the one in AppInstance, which shows again once
    // the user has logged out.
    EXPECT_EQ(users.Campaign()->id, "spring");
    users.Logout();
    EXPECT_EQ(users.Campaign()->id, "test");
}

class NullCampaignTest : public testing::AccountFixture {
protected:
    // An explicit JSON null, which the parser has to treat as no campaign rather than as an object
    // to read.
    void ConfigureServer(devserver::ServerOptions& options) override { options.accounts.campaign = JSON(nullptr); }
};

TEST_F(NullCampaignTest, AnswersWithANullCampaignLogInAndRestoreWithoutAPopup) {
    const auto user = LogIn();
    ASSERT_NE(user, nullptr);
    EXPECT_FALSE(user->userMessage.has_value());
    EXPECT_FALSE(users.Campaign().has_value());

    // Only the current user is cleared, so CheckLoginStateAsync can still bring the same user
    // back. This runs the null campaign through the restore path as well.
    users.SetCurrentUser(nullptr);
    const auto restored = Value(users.CheckLoginStateAsync());
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->UserId, user->UserId);
    EXPECT_FALSE(users.Campaign().has_value());
}

TEST_F(LoginTest, FailedWeChatLoginAnswersNoneAndLeavesNoUserFile) {
    struct Case {
        const char* name;
        const char* failingPath;
    };
    // Each case breaks one step of the login, so the cleanup is checked after the login, state and
    // auto fill requests alike.
    for (const Case& c : {Case{"login refused", "/weChatLogin"}, Case{"state refused", "/ustate"},
                          Case{"auto fill refused", "/fillUserInfoAuto"}}) {
        SCOPED_TRACE(c.name);
        // Drops the refusal scripted for the previous case, so that this run fails at its own step
        // and not at an earlier one.
        server->ClearScripts();
        server->Script(std::string("/talmorith") + c.failingPath, Reply::Api(500001, "服务繁忙"));
        scriptedHost->ClearCalls();
        std::size_t logins = 0;
        const auto subscription = users.onUserLogin.Add([&](const std::shared_ptr<UserInfo>&) { ++logins; });

        // A failed WeChat login completes with a null user, whereas a failed LoginAsync ends with
        // an exception.
        EXPECT_EQ(Value(users.WXLogin(std::string("wx-") + c.name)), nullptr);

        // The listener refers to a counter that lives for one pass of the loop, so it has to be
        // removed before the pass ends.
        users.onUserLogin.Remove(subscription);
        EXPECT_FALSE(UserFileExists());
        EXPECT_EQ(users.CurrentUser(), nullptr);
        EXPECT_EQ(logins, 0u);
        EXPECT_THAT(LoggedText(), HasSubstr("wx login fail: ktplox::DataRequestInvalidCodeException: 服务繁忙"));
    }
    EXPECT_EQ(RegisterEvents(), 0u);
}

TEST_F(LoginTest, LoginIdThatCannotNameADirectoryIsRefusedBeforeAnythingIsWritten) {
    // The first id would climb out of its parent directory, and the other two are refused for
    // their length, of which 65 is the shortest tried.
    for (const std::string& id : {std::string("../x"), std::string(65, '7'), std::string(5000, '7')}) {
        // Shortens the id so the trace stays readable: the second case prints "77777777 of 65".
        SCOPED_TRACE(id.substr(0, 8) + " of " + std::to_string(id.size()));
        // Everything but the id is a complete, successful answer, so the id is the only reason
        // left for a refusal. The scripted answer also makes a prior code request unnecessary.
        server->Script("/talmorith/login",
                       Reply::Success({{"userInfo", {{"userId", id}, {"name", "n"}, {"avatarId", "1"}, {"area", "a"}}},
                                       {"accessToken", "a"},
                                       {"accessExp", 7200},
                                       {"refreshToken", "r"},
                                       {"refreshExp", 86400}}));
        Failure(users.LoginAsync(PHONE, SMS_CODE));
        EXPECT_EQ(users.CurrentUser(), nullptr);
        EXPECT_FALSE(UserFileExists());
        EXPECT_FALSE(SideFileExists());
    }
}

TEST_F(LoginTest, ThrowingLoginListenerIsLoggedAndTheLoginStillSucceeds) {
    std::vector<std::string> logged;
    engine::Log::MessageReceived().Add(
        [&](engine::LogKind, const std::string& message, const std::string&) { logged.push_back(message); });
    std::size_t later = 0;
    // The throwing listener is added before the counting one, so a count of 1 shows that the
    // exception does not keep later listeners from running.
    users.onUserLogin.Add([](const std::shared_ptr<UserInfo>&) { throw std::runtime_error("campaign page broke"); });
    users.onUserLogin.Add([&](const std::shared_ptr<UserInfo>&) { ++later; });

    const auto user = LogIn();

    ASSERT_NE(user, nullptr);
    EXPECT_EQ(users.CurrentUser(), user);
    EXPECT_EQ(later, 1u);
    EXPECT_THAT(logged, ::testing::Contains(HasSubstr("campaign page broke")));
}

}  // namespace
}  // namespace ktplox
