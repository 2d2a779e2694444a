/*
 * Checks how tokens, user records, server states and the side record are built from JSON, and what
 * they turn back into. The data are literal answers parsed in place, and the clock is fixed at
 * NOW, so a duration in an answer becomes an expiry that can be written down exactly. Malformed
 * answers are expected to throw from the constructor, so no half-filled record comes out of them.
 * The types differ in what they tolerate, and many cases exist to pin down those differences.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "app/account/UserExtInfo.h"
#include "app/account/UserInfo.h"
#include "app/account/UserState.h"
#include "app/account/UserToken.h"
#include "app/account/WXLoginData.h"
#include "app/foundation/AppInstance.h"
#include "app/foundation/JSONExtensions.h"
#include "appsupport/AppState.h"

namespace ktplox {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

constexpr std::int64_t NOW = 1700000000;

class UserRecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Expiries are in seconds but the clock gives milliseconds.
        AppInstance::SetClock([] { return NOW * 1000; });
    }

    // The access token carries an absolute expiry of 0 beside a duration and the refresh token a
    // duration only, so both ways of falling back to the duration are used. Both token texts
    // contain "secret", which the test of the text forms searches for.
    static JSON LoginAnswer() {
        return JSON::parse(R"({"userInfo":{"userId":"100001","name":"小明","avatarId":"7","area":"上海市",
            "birthday":"2010-01-01","idDesc":"初中生物"},"accessToken":"access-secret","accessExpireTime":0,
            "accessExp":7200,"refreshToken":"refresh-secret","refreshExp":86400,"isPhoneBinded":false,
            "campaign":{"id":"c1","popup":"https://pop","landingPage":"https://land"}})");
    }

    ktplox::testing::AppStateGuard appState;
};

TEST_F(UserRecordTest, ExpiryCountsFromTheExpirySecondAndAtStartUpAnHourEarlier) {
    struct Case {
        bool forStartup;
        std::int64_t remaining;
        bool expired;
    };
    // At start-up a token needs at least 3600 seconds left: 3600 passes and 3599 does not.
    // Otherwise it holds until its expiry second, where 0 remaining is already expired.
    const std::vector<Case> cases = {
        {true, 3600, false}, {true, 3599, true},  {true, 0, true},  {true, -1, true},
        {false, 3600, false}, {false, 3599, false}, {false, 0, true}, {false, -1, true},
    };
    for (const Case& c : cases) {
        const UserToken token("t", NOW + c.remaining);
        EXPECT_EQ(token.IsExpired(c.forStartup), c.expired)
            << "forStartup " << c.forStartup << ", remaining " << c.remaining;
    }
}

TEST_F(UserRecordTest, FromJSONTakesTheAbsoluteExpiryWhenAboveZeroElseTheDuration) {
    struct Case {
        const char* json;
        const char* expKey;
        std::optional<std::int64_t> expireTime;  // none: the construction fails
        const char* token;
    };
    // An absolute expiry counts only above zero: -5 with a duration of 60 gives NOW + 60. A
    // missing token text is accepted and read as empty, but without a usable absolute expiry the
    // duration must be present and a number.
    const std::vector<Case> cases = {
        {R"({"t":"a","abs":1800000000,"dur":60})", "abs", 1800000000, "a"},
        {R"({"t":"a","abs":0,"dur":7200})", "abs", NOW + 7200, "a"},
        {R"({"t":"a","abs":-5,"dur":60})", "abs", NOW + 60, "a"},
        {R"({"t":"a","dur":60})", "abs", NOW + 60, "a"},
        {R"({"t":"a","abs":1800000000})", "", std::nullopt, ""},
        {R"({"t":"a","dur":60,"abs":1800000000})", "", NOW + 60, "a"},
        {R"({"dur":60})", "abs", NOW + 60, ""},
        {R"({"t":"a","abs":0})", "abs", std::nullopt, ""},
        {R"({"t":"a","dur":"soon"})", "abs", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        const JSON data = JSON::parse(c.json);
        // These cases must fail during construction, so there is no token to compare.
        if (!c.expireTime) {
            EXPECT_ANY_THROW(UserToken::FromJSON(data, "t", c.expKey, "dur")) << c.json;
            continue;
        }
        const UserToken token = UserToken::FromJSON(data, "t", c.expKey, "dur");
        EXPECT_EQ(token.expireTime, *c.expireTime) << c.json;
        EXPECT_EQ(token.token, c.token) << c.json;
    }
}

TEST_F(UserRecordTest, RefreshAnswerNeedsTheTokenAndItsDuration) {
    // This constructor is stricter than FromJSON(): the token text is required as well as the
    // duration.
    const UserToken token(JSON::parse(R"({"accessToken":"new","accessExp":7200})"));
    EXPECT_EQ(token.token, "new");
    EXPECT_EQ(token.expireTime, NOW + 7200);
    EXPECT_ANY_THROW(UserToken(JSON::parse(R"({"accessExp":7200})")));
    EXPECT_ANY_THROW(UserToken(JSON::parse(R"({"accessToken":"new"})")));
}

TEST_F(UserRecordTest, ServerLifetimesAreClampedToTenYearsAndNegativeOnesHaveExpired) {
    constexpr std::int64_t MAX = UserToken::MAX_LIFETIME_SECONDS;
    // Adding this to NOW would overflow a signed 64-bit number, so the lifetime has to be limited
    // before the addition.
    const std::int64_t huge = std::numeric_limits<std::int64_t>::max();
    const std::int64_t hugeNegative = std::numeric_limits<std::int64_t>::min();
    // The same lifetime goes through the three kinds of answer that carry one, since each type
    // reads its own JSON and all must apply the same limits.
    const auto refreshAnswer = [](std::int64_t lifetime) {
        return UserToken(JSON{{"accessToken", "a"}, {"accessExp", lifetime}});
    };
    const auto loginAnswer = [](std::int64_t lifetime) {
        return UserInfo(JSON{{"userInfo", {{"userId", "1"}}}, {"accessToken", "a"}, {"accessExp", lifetime},
                             {"refreshToken", "r"}, {"refreshExp", 60}})
            .AccessToken();
    };
    // Here the lifetime under test is the refresh token's; the access token gets a plain 60
    // seconds.
    const auto weChatAnswer = [](std::int64_t lifetime) {
        return WXLoginData(JSON{{"accessToken", "a"}, {"accessExp", 60}, {"refreshToken", "r"},
                                {"refreshExp", lifetime}, {"hasBindPhone", true}})
            .refreshToken;
    };
    struct Case {
        std::int64_t lifetime;
        std::int64_t expireTime;
    };
    // MAX is the last lifetime taken as it is, and MAX + 1 is cut back to it. Anything negative
    // counts as 0, so -1 and the smallest number both expire at NOW.
    const Case cases[] = {{huge, NOW + MAX}, {MAX + 1, NOW + MAX}, {MAX, NOW + MAX},
                          {7200, NOW + 7200}, {-1, NOW}, {hugeNegative, NOW}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lifetime);
        for (const UserToken& token : {refreshAnswer(c.lifetime), loginAnswer(c.lifetime), weChatAnswer(c.lifetime)}) {
            EXPECT_EQ(token.expireTime, c.expireTime);
            // Only the negative lifetimes end at NOW, and a token is expired from its expiry
            // second on.
            EXPECT_EQ(token.IsExpired(false), c.lifetime < 0);
        }
    }
    // Ten years of 365 days are 315360000 seconds.
    EXPECT_GE(MAX, 10 * 365 * 24 * 3600);
}

TEST_F(UserRecordTest, LoginAnswerBuildsTheRecord) {
    const UserInfo user(LoginAnswer());
    EXPECT_EQ(user.UserId, "100001");
    EXPECT_EQ(user.Nickname, "小明");
    EXPECT_EQ(user.AvatarId, "7");
    EXPECT_EQ(user.Area, "上海市");
    EXPECT_EQ(user.Birthday, "2010-01-01");
    EXPECT_EQ(user.UserDesc, "初中生物");
    // The answer's absolute access expiry is 0, so the duration of 7200 decides.
    EXPECT_EQ(user.AccessToken().expireTime, NOW + 7200);
    EXPECT_EQ(user.RefreshToken.expireTime, NOW + 86400);
    EXPECT_FALSE(user.IsPhoneBinded);
    ASSERT_TRUE(user.userMessage.has_value());
    EXPECT_EQ(user.userMessage->id, "c1");
    EXPECT_FALSE(user.NeedSetupUserInfo());
    EXPECT_FALSE(user.IsExpired());
}

TEST_F(UserRecordTest, AnswerWithoutAnyUsableExpiryOrUserInfoIsNoRecord) {
    // The access token has neither an absolute expiry nor a duration here, while the refresh token
    // is complete.
    EXPECT_ANY_THROW(UserInfo(JSON::parse(R"({"userInfo":{"userId":"1"},"accessToken":"a",
        "refreshToken":"r","refreshExp":60})")));
    // Both tokens are good here; only the userInfo object is lacking.
    EXPECT_ANY_THROW(UserInfo(JSON::parse(R"({"accessToken":"a","accessExp":60,"refreshToken":"r","refreshExp":60})")));
}

TEST_F(UserRecordTest, LocalJSONKeepsTheFileOrderAndReadsBackTheSame) {
    UserInfo user(LoginAnswer());
    const JSON local = user.LocalJSON();
    // Comparing the dumped text also fixes the order of the keys, which comparing values would not
    // make plain. The durations have become absolute times: 1700000000 + 7200 and 1700000000 +
    // 86400.
    EXPECT_EQ(local.dump(),
              R"({"accessToken":"access-secret","accessExpireTime":1700007200,"refreshToken":"refresh-secret",)"
              R"("refreshExpireTime":1700086400,"userInfo":{"userId":"100001","name":"小明","avatarId":"7",)"
              R"("area":"上海市","birthday":"2010-01-01","idDesc":"初中生物"},"isPhoneBinded":false})");

    // Read back later, the absolute expiries stand.
    AppInstance::SetClock([] { return (NOW + 1000) * 1000; });
    // The clock is now 1000 seconds on. Had the file kept durations, the access expiry would move
    // to 1700008200 and the comparison below would fail.
    const UserInfo restored(local);
    EXPECT_EQ(restored.LocalJSON(), local);
    // The campaign is not part of the local JSON, so a restored record has none.
    EXPECT_FALSE(restored.userMessage.has_value());
}

TEST_F(UserRecordTest, NullCampaignIsNoCampaign) {
    JSON login = LoginAnswer();
    // The key is present but null, which must count the same as a missing key.
    login["campaign"] = nullptr;
    EXPECT_FALSE(UserInfo(login).userMessage.has_value());
    const UserState state(JSON::parse(R"({"userInfo":{"userId":"9"},"campaign":null})"));
    EXPECT_FALSE(state.userMessage.has_value());
    // Any other kind is still a malformed answer.
    login["campaign"] = "c1";
    // The braces matter: with parentheses the statement would declare a variable named login
    // instead of building a record from it.
    EXPECT_ANY_THROW(UserInfo{login});
    EXPECT_ANY_THROW(UserState(JSON::parse(R"({"userInfo":{"userId":"9"},"campaign":[]})")));
}

TEST_F(UserRecordTest, AvatarIdFallsBackToTheOldSpellingOnlyInTheUserRecord) {
    // The current key is present but empty, and only the old spelling "avatartId" holds an id.
    const JSON data = JSON::parse(R"({"userInfo":{"userId":"1","avatarId":"","avatartId":"12"},
        "accessToken":"a","accessExp":60,"refreshToken":"r","refreshExp":60})");
    EXPECT_EQ(UserInfo(data).AvatarId, "12");
    // The same data gives the state an empty id, because it does not look at the old key.
    EXPECT_EQ(UserState(data).AvatarId, "");
}

TEST_F(UserRecordTest, MissingBindingFlagReadsAsBound) {
    // Both expiries are absolute and there is no binding flag, as a stored file without it would
    // look.
    const JSON data = JSON::parse(R"({"userInfo":{"userId":"1"},"accessToken":"a","accessExpireTime":1800000000,
        "refreshToken":"r","refreshExpireTime":1800000000})");
    const UserInfo user(data);
    EXPECT_TRUE(user.IsPhoneBinded);
    // The record has an id but no profile, so the user still has to fill it in.
    EXPECT_TRUE(user.NeedSetupUserInfo());
}

TEST_F(UserRecordTest, RecordWithoutUserIdOrWithExpiredRefreshTokenIsExpired) {
    // An empty userInfo object does build a record, unlike in UserState, and the missing id shows
    // only through IsExpired().
    const UserInfo noId(JSON::parse(R"({"userInfo":{},"accessToken":"a","accessExp":60,"refreshToken":"r",
        "refreshExp":60})"));
    EXPECT_TRUE(noId.IsExpired());
    // The refresh token expires at exactly NOW, which is enough to end the record although the
    // access token has 60 seconds left.
    const UserInfo expired(JSON::parse(R"({"userInfo":{"userId":"1"},"accessToken":"a","accessExp":60,
        "refreshToken":"r","refreshExpireTime":1700000000})"));
    EXPECT_TRUE(expired.IsExpired());
}

TEST_F(UserRecordTest, StateWithoutUserIdIsAFailureNotARecord) {
    EXPECT_ANY_THROW(UserState(JSON::parse(R"({"userInfo":{"name":"x"}})")));
    // A null id is refused just like a missing one.
    EXPECT_ANY_THROW(UserState(JSON::parse(R"({"userInfo":{"userId":null}})")));
    const UserState state(JSON::parse(R"({"userInfo":{"userId":"9","name":"x"},"campaign":{"id":"c"}})"));
    EXPECT_EQ(state.UserId, "9");
    EXPECT_EQ(state.UserName, "x");
    EXPECT_FALSE(state.userMessage.has_value()) << "a campaign lacking keys is dropped";
}

TEST_F(UserRecordTest, WeChatAnswerNeedsBothDurationsAndTheBindingFlag) {
    const WXLoginData data(JSON::parse(R"({"accessToken":"a","accessExp":60,"refreshToken":"r",
        "refreshExp":120,"hasBindPhone":false})"));
    // The WeChat answer has no user id of its own, so the id is passed beside it.
    const UserInfo user("55", data);
    EXPECT_EQ(user.UserId, "55");
    EXPECT_EQ(user.AccessToken().expireTime, NOW + 60);
    EXPECT_EQ(user.RefreshToken.expireTime, NOW + 120);
    EXPECT_FALSE(user.IsPhoneBinded);
    // An absolute access expiry does not replace the duration here, as it would in a login answer.
    EXPECT_ANY_THROW(WXLoginData(JSON::parse(R"({"accessToken":"a","accessExpireTime":1800000000,
        "refreshToken":"r","refreshExp":120,"hasBindPhone":false})")));
    // Without the binding flag this answer is refused, whereas a user record would read the gap as
    // bound.
    EXPECT_ANY_THROW(WXLoginData(JSON::parse(R"({"accessToken":"a","accessExp":60,"refreshToken":"r",
        "refreshExp":120})")));
}

TEST_F(UserRecordTest, TextFormsShowExpiriesNeverTokenTexts) {
    const UserInfo user(LoginAnswer());
    // The tokens appear by their expiry alone. The comparison is exact, down to the closing comma
    // and space.
    EXPECT_EQ(user.ToString(),
              "UserInfo(userId: 100001, name: 小明, avatarId: 7, area: 上海市, birthday: 2010-01-01, desc: 初中生物, "
              "accessToken: UserToken(expire=1700007200), refreshToken: UserToken(expire=1700086400), ");
    // Both token texts of LoginAnswer() contain this word, so one search covers the two.
    EXPECT_THAT(user.ToString(), Not(HasSubstr("secret")));
}

TEST_F(UserRecordTest, SideRecordJSONAndPolicyIdentifier) {
    EXPECT_EQ(UserExtInfo("7", "678").LocalJSON().dump(), R"({"user-id":"7","policy-identifier":"678"})");
    // A missing policy identifier reads as empty, but the user id is required.
    const UserExtInfo read(JSON::parse(R"({"user-id":"7"})"));
    EXPECT_EQ(read.policyIdentifier, "");
    EXPECT_ANY_THROW(UserExtInfo(JSON::parse(R"({"policy-identifier":"1"})")));
}

}  // namespace
}  // namespace ktplox
