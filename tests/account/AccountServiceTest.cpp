/*
 * Runs the account operations of the user manager against a local server: profile updates, phone
 * binding, logout and account deletion. A test usually logs in, runs an operation to its end
 * through Value or Failure, and compares the user in memory, the stored file and the requests the
 * server received. Scripted replies refuse or delay an answer, which is how a logout is placed
 * between a request and its reply. Two listeners count update and logout events, so a test can
 * also show that an event did not fire.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "account/AccountFixture.h"
#include "app/foundation/DataRequestException.h"
#include "app/foundation/FileUtils.h"
#include "app/laboratory/SpecimenManager.h"
#include "devserver/AccountEndpoints.h"

namespace ktplox {
namespace {

using devserver::Reply;
using ::testing::ElementsAre;

class AccountServiceTest : public testing::AccountFixture {
protected:
    // Reads the local record again, so a change made just to the object in memory does not pass
    // for a saved one.
    std::shared_ptr<UserInfo> StoredUser() { return Value(UserInfo::ReadLocalUserInfoAsync()); }

    std::size_t updates = 0;
    std::size_t logouts = 0;

    void SetUp() override {
        AccountFixture::SetUp();
        // Logging in does not count as an update: the tests below log in after this point and
        // still expect 0 or 1.
        users.onUserInfoUpdate.Add([this](const std::shared_ptr<UserInfo>&) { ++updates; });
        users.onUserLogout.Add([this] { ++logouts; });
    }
};

TEST_F(AccountServiceTest, ProfileUpdateReachesTheServerTheRecordAndTheFile) {
    const auto user = LogIn();
    // The description is not among the values sent, so it has to come through the update
    // unchanged.
    const std::string desc = user->UserDesc;

    Value(users.UpdateUserInfoAsync("小红", "5", "杭州市", "2011-02-03"));

    // ElementsAre checks the order too: the common members come first and the operation's own
    // member last.
    EXPECT_THAT(LastBodyKeys("/fillUserInfo"), ElementsAre("cid", "client", "devId", "ver", "userId", "token", "userInfo"));
    const JSON sent = RequestsTo("/fillUserInfo").back().JsonBody().value()["userInfo"];
    EXPECT_EQ(sent.dump(), R"({"name":"小红","avatarId":"5","area":"杭州市","birthday":"2011-02-03"})");
    EXPECT_EQ(updates, 1u);
    EXPECT_EQ(StoredUser()->Nickname, "小红");
    EXPECT_EQ(user->UserDesc, desc);

    // The server kept it: a state refresh brings the same profile back.
    user->Nickname = "stale";
    // The name was made stale in memory alone, so just the server's answer can put the new one
    // back. The refresh raises the second update event.
    Value(users.RefreshUserInfo(false));
    EXPECT_EQ(user->Nickname, "小红");
    EXPECT_EQ(user->Birthday, "2011-02-03");
    EXPECT_EQ(updates, 2u);
}

TEST_F(AccountServiceTest, RefusedProfileUpdateChangesNothing) {
    const auto user = LogIn();
    const JSON before = user->LocalJSON();
    // The refusal must leave both memory and file as they were, so the new profile may be applied
    // only after the server has accepted it.
    server->Script("/talmorith/fillUserInfo", Reply::Api(500001, "服务繁忙"));

    Failure(users.UpdateUserInfoAsync("小红", "5", "杭州市", "2011-02-03"));

    EXPECT_EQ(user->LocalJSON(), before);
    EXPECT_EQ(StoredUser()->LocalJSON(), before);
    EXPECT_EQ(updates, 0u);
}

// Both operations begin while the user is logged in and are answered 200 ms later, after the
// logout. They still have to complete without failing, but may neither write the user file again
// nor raise an update.
TEST_F(AccountServiceTest, ProfileSavedAfterALogoutDoesNotBringTheLoginBack) {
    const auto user = LogIn();
    const auto slowly = std::chrono::milliseconds(200);
    server->Script("/talmorith/fillUserInfo", Reply::Success(nullptr).WithDelay(slowly));
    // The reply carries the real user's id, so a mismatched id cannot be the reason it is ignored.
    const JSON state = {{"userInfo", {{"userId", user->UserId}, {"name", "小红"}}}};
    server->Script("/talmorith/ustate", Reply::Success(state).WithDelay(slowly));
    const auto update = users.UpdateUserInfoAsync("小红", "5", "杭州市", "2011-02-03");
    const auto refresh = users.RefreshUserInfo(false);

    users.Logout();
    Value(update);
    Value(refresh);

    EXPECT_FALSE(UserFileExists());
    EXPECT_EQ(updates, 0u);
}

TEST_F(AccountServiceTest, OperationsWithoutAUserFailWithTheirMessages) {
    // Takes a failed task and rethrows its exception to get at the text. The parameter is generic
    // because the operations may return different task types.
    const auto message = [&](auto task) -> std::string {
        try {
            std::rethrow_exception(Failure(task));
        } catch (const std::exception& error) {
            return error.what();
        }
    };
    EXPECT_EQ(message(users.UpdateUserInfoAsync("a", "b", "c", "d")), "empty current user info");
    EXPECT_EQ(message(users.RefreshUserInfo(false)), "当前用户未登录");
    EXPECT_EQ(message(users.GetCodeForBindAsync(PHONE)), "未登录");
    EXPECT_EQ(message(users.BindPhoneAsync(PHONE, SMS_CODE)), "未登录");
    // No login came before, so an empty list shows that the operations fail before they reach the
    // network.
    EXPECT_TRUE(server->Requests().empty());
}

TEST_F(AccountServiceTest, BindingSendsOnlyTokenPhoneAndCodeAndIsRemembered) {
    // This login yields a user without a bound phone, the state that binding starts from.
    const auto user = Value(users.WXLogin("wx-auth"));
    ASSERT_NE(user, nullptr);
    ASSERT_FALSE(user->IsPhoneBinded);

    Value(users.GetCodeForBindAsync(PHONE));
    Value(users.BindPhoneAsync(PHONE, SMS_CODE));

    // Unlike the profile update, the two binding requests leave out the common members and
    // identify the user by the access token.
    EXPECT_THAT(LastBodyKeys("/getCodeForBind"), ElementsAre("accessToken", "phone"));
    EXPECT_THAT(LastBodyKeys("/bindPhone"), ElementsAre("accessToken", "phone", "verifyCode"));
    EXPECT_EQ(RequestsTo("/bindPhone").back().JsonBody().value()["accessToken"], user->AccessToken().token);
    EXPECT_TRUE(user->IsPhoneBinded);
    EXPECT_TRUE(StoredUser()->IsPhoneBinded);
}

TEST_F(AccountServiceTest, BindingThatEndsAfterALogoutDoesNotBringTheLoginBack) {
    const auto user = Value(users.WXLogin("wx-auth"));
    ASSERT_NE(user, nullptr);
    Value(users.GetCodeForBindAsync(PHONE));
    server->Script("/talmorith/bindPhone", Reply::Success(nullptr).WithDelay(std::chrono::milliseconds(200)));
    // The binding is under way when the logout comes. Its late success still marks the user object
    // the test holds, but must not recreate the file.
    const auto binding = users.BindPhoneAsync(PHONE, SMS_CODE);

    users.Logout();
    Value(binding);

    EXPECT_TRUE(user->IsPhoneBinded) << "kept in memory";
    EXPECT_FALSE(UserFileExists());
}

TEST_F(AccountServiceTest, RefusedBindingKeepsTheServersCode) {
    Value(users.WXLogin("wx-auth"));
    LogIn("13900000001");  // owns the phone now
    // The phone login replaced the current user, so the phoneless account has to log in again
    // before it can try to bind the taken number.
    const auto wechat = Value(users.WXLogin("wx-auth"));
    Value(users.GetCodeForBindAsync("13900000001"));

    const auto failure = Failure(users.BindPhoneAsync("13900000001", SMS_CODE));
    try {
        std::rethrow_exception(failure);
    } catch (const DataRequestInvalidCodeException& refused) {
        // The exception must be of this type and carry the server's code, so callers can tell a
        // taken phone from other failures. Another type is reported as a test failure by the
        // handler below.
        EXPECT_EQ(refused.code, devserver::PHONE_ALREADY_BOUND_CODE);
    } catch (...) {
        ADD_FAILURE() << "not a refused code";
    }
    EXPECT_FALSE(wechat->IsPhoneBinded);
    EXPECT_FALSE(StoredUser()->IsPhoneBinded);
}

TEST_F(AccountServiceTest, LogoutAsksOnlyForTheCampaignAndMakesTheFirstSpecimenCurrent) {
    LogIn();
    SpecimenManager& specimens = SpecimenManager::Manager();
    ASSERT_TRUE(specimens.IsLoaded());
    // Moves away from the first specimen, so that the logout has something to reset.
    ASSERT_TRUE(specimens.SwitchSpecimenById(specimens.LoadedSpecimenList().back()->ID));
    // Forgets the login's traffic; otherwise the exact count below would include it.
    server->ClearRequests();

    users.Logout();

    // Only the campaign for whoever comes next is asked for.
    ASSERT_TRUE(WaitForRequests("/talmorith/vimbo", 1));
    const auto requests = server->Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests.front().path, "/talmorith/vimbo");
    EXPECT_FALSE(UserFileExists());
    EXPECT_FALSE(SideFileExists());
    EXPECT_EQ(users.CurrentUser(), nullptr);
    EXPECT_EQ(specimens.CurrentSpecimen(), specimens.LoadedSpecimenList().front());
    EXPECT_EQ(logouts, 1u);
}

TEST_F(AccountServiceTest, SlicePhotosAreKeptPerLoggedInUser) {
    const auto user = LogIn();
    // The folder is named after the user's id, and after a logout it is "0".
    EXPECT_EQ(std::filesystem::path(FileUtils::CurrentUserSliceImagesDir()),
              dataDir / "slice_images" / user->UserId);
    users.Logout();
    EXPECT_EQ(std::filesystem::path(FileUtils::CurrentUserSliceImagesDir()), dataDir / "slice_images" / "0");
}

TEST_F(AccountServiceTest, LogoffWithoutAUserAsksOnlyForTheCampaignAndDeletesTheFiles) {
    LogIn();
    // Drops the user without going through Logout, which is why the logout count stays 0 to the
    // end of this test.
    users.SetCurrentUser(nullptr);
    server->ClearRequests();

    Value(users.LogoffAsync(SMS_CODE));

    ASSERT_TRUE(WaitForRequests("/talmorith/vimbo", 1));
    const auto requests = server->Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests.front().path, "/talmorith/vimbo");
    EXPECT_FALSE(UserFileExists());
    EXPECT_FALSE(SideFileExists());
    EXPECT_EQ(logouts, 0u);
}

TEST_F(AccountServiceTest, RefusedLogoffKeepsTheLogin) {
    const auto user = LogIn();
    // A code is requested first, so the refusal is due to the wrong code and not to a missing one.
    Value(users.RequestVerifyCodeAsync(PHONE));

    Failure(users.LogoffAsync("000000"));

    EXPECT_EQ(users.CurrentUser(), user);
    EXPECT_TRUE(UserFileExists());
    EXPECT_TRUE(SideFileExists());
    EXPECT_EQ(logouts, 0u);
}

TEST_F(AccountServiceTest, LogoffDeletesTheAccountAndEndsTheLogin) {
    const auto user = LogIn();
    Value(users.RequestVerifyCodeAsync(PHONE));

    Value(users.LogoffAsync(SMS_CODE));

    EXPECT_THAT(LastBodyKeys("/logoff"), ElementsAre("cid", "client", "devId", "ver", "userId", "token", "code"));
    EXPECT_EQ(users.CurrentUser(), nullptr);
    EXPECT_FALSE(UserFileExists());
    EXPECT_FALSE(SideFileExists());
    EXPECT_EQ(logouts, 1u);
    // The server forgot the account: its token opens nothing any more.
    users.SetCurrentUser(user);
    // The old user object, token included, was made current again, and the refresh has to fail on
    // the server's side.
    Failure(users.RefreshUserInfo(false));
}

}  // namespace
}  // namespace ktplox
