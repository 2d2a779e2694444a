/*
 * Covers how a user record hands out its access token: from memory while valid, otherwise through
 * one /getAccessToken request shared by concurrent callers. Each test starts from a fresh login
 * with the request list cleared and moves the clock through now.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <exception>
#include <memory>
#include <string>

#include "account/AccountFixture.h"
#include "app/foundation/DataRequestException.h"

namespace ktplox {
namespace {

using devserver::Reply;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

class TokenRefreshTest : public testing::AccountFixture {
protected:
    void SetUp() override {
        AccountFixture::SetUp();
        user = LogIn();
        server->ClearRequests();
    }

    std::shared_ptr<UserInfo> user;
};

TEST_F(TokenRefreshTest, ValidTokenIsUsedWithoutARequest) {
    EXPECT_EQ(Value(user->GetAccessTokenAsync()), user->AccessToken().token);
    // The last second in which the token is valid; at 7200 it has to be renewed.
    now += 7199;
    Value(user->GetAccessTokenAsync());
    EXPECT_TRUE(server->Requests().empty());
}

TEST_F(TokenRefreshTest, TokenIsRefreshedFromItsExpirySecondAndSaved) {
    const std::string old = user->AccessToken().token;
    now += 7200;

    const std::string fresh = Value(user->GetAccessTokenAsync());

    EXPECT_NE(fresh, old);
    EXPECT_THAT(LastBodyKeys("/getAccessToken"), ElementsAre("cid", "client", "devId", "ver", "userId", "refreshToken"));
    const JSON body = RequestsTo("/getAccessToken").back().JsonBody().value();
    EXPECT_EQ(body["refreshToken"], user->RefreshToken.token);
    // The new lifetime counts from the moment of the refresh, not from the old expiry.
    EXPECT_EQ(user->AccessToken().expireTime, now + 7200);
    EXPECT_EQ(Value(UserInfo::ReadLocalUserInfoAsync())->AccessToken().token, fresh);
    EXPECT_THAT(LoggedText(), Not(HasSubstr(fresh)));
}

TEST_F(TokenRefreshTest, CallersDuringARefreshShareIt) {
    now += 7200;
    // All three calls are made before any result is awaited, so the later two find the refresh
    // under way and must join it.
    const auto first = user->GetAccessTokenAsync();
    const auto second = user->GetAccessTokenAsync();
    const auto third = UserManager::CreateRequest<BaseData>("/ustate", user);

    EXPECT_EQ(Value(first), Value(second));
    EXPECT_EQ(Value(third).Parameters()["token"], Value(first));
    EXPECT_EQ(RequestsTo("/getAccessToken").size(), 1u);
}

TEST_F(TokenRefreshTest, ExpiredRefreshTokenFailsWithoutARequest) {
    // The refresh token also counts as expired from its exact expiry second.
    now += 30 * 24 * 3600;
    try {
        std::rethrow_exception(Failure(user->GetAccessTokenAsync()));
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "refresh token is expired");
    }
    EXPECT_TRUE(server->Requests().empty());
    EXPECT_THAT(LoggedText(), HasSubstr("refresh token expired"));
}

TEST_F(TokenRefreshTest, RefusedRefreshKeepsTheOldTokenAndReachesTheCaller) {
    // Copied by value, so a change to the record cannot alter what the checks compare with.
    const UserToken old = user->AccessToken();
    now += 7200;
    server->Script("/talmorith/getAccessToken", Reply::Api(devserver::RELOGIN_CODE, "登录已过期"));

    const auto failure = Failure(UserManager::CreateRequest<BaseData>("/ustate", user));

    EXPECT_THROW(std::rethrow_exception(failure), DataRequestInvalidCodeException);
    EXPECT_EQ(user->AccessToken().token, old.token);
    EXPECT_EQ(user->AccessToken().expireTime, old.expireTime);
}

TEST_F(TokenRefreshTest, RecordThatIsNoLongerCurrentDoesNotRewriteTheFile) {
    // Logging out deletes the file, but the test still holds the record. Its refresh succeeds and
    // must not write the file, or the ended login would be back at the next start.
    users.Logout();
    now += 7200;
    Value(user->GetAccessTokenAsync());
    EXPECT_FALSE(UserFileExists());
}

}  // namespace
}  // namespace ktplox
