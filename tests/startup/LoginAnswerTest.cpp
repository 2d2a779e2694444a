/*
 * Feeds scripted host answers for one-tap and WeChat login into the start-up scene and checks
 * where each one leads. SetUp brings the launch to the login choice; a test then scripts the
 * host's reply, triggers a login on that page, and runs frames until the phone login or the
 * laboratory appears. The reply comes back as a host message, which the splash scene's controller
 * logs and acts on. The tests therefore read the log as well, to see that codes and tokens do not
 * show up in it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>

#include "StartupFixture.h"
#include "app/foundation/AppLogger.h"
#include "app/startup/SimulateEasyLoginController.h"
#include "app/startup/WXLoginPageController.h"

namespace ktplox {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* LOGIN_CHOICE = "WXLoginPage";
constexpr const char* LOGIN_PAGE = "LoginPage";
// Has to equal the token written out in the one-tap cases. With a different text there, the check
// that it stays out of the log would pass without testing anything. The same goes for the code
// below and the WeChat cases.
constexpr const char* ONE_TAP_TOKEN = "one-tap-secret";
constexpr const char* WX_CODE = "wx-secret";

// The start-up scene on the login choice, consent given, nobody logged in;
// verbose logging on, so that what reaches the log can be checked.
class LoginAnswerTest : public testing::StartupFixture {
protected:
    void SetUp() override {
        StartupFixture::SetUp();
        EarlierRun(false);
        LoadSplashScene()->loginPageTemplate = testing::PageTemplate<testing::TestLoginPage>(LOGIN_PAGE);
        ASSERT_TRUE(RunUntil([&] { return TopPage() == LOGIN_CHOICE; }));
        // The launch sets the level from its switches.
        AppLogger::Default().SetLogEnable(true);
    }

    // The logger is shared by the process, so its verbose mode is switched off before the next
    // test.
    void TearDown() override {
        AppLogger::Default().SetLogEnable(false);
        StartupFixture::TearDown();
    }

    // Valid only while the login choice is the first page on the stack; it leaves the stack once a
    // login starts.
    WXLoginPageController* Choice() const {
        return stack()->GetPageAtIndex(0)->GetComponent<WXLoginPageController>();
    }

    // The host answers the token request with this text.
    void AnswerOneTapWith(const std::string& answer) {
        // The request's first argument names the receiver of the reply. The answer is captured by
        // value because the callback runs after this function has returned.
        scriptedHost->OnCall("getEasyLoginToken", [this, answer](const host::HostCall& call) {
            scriptedHost->SendHostMessage(call.args.front(), SplashSceneController::ON_EASY_LOGIN_TOKEN_RESULT, answer);
        });
    }

    bool InLaboratory() const { return ActiveSceneName() == SceneNavigationUtils::OBSERVATORY_SCENE_NAME; }
};

enum class Outcome { NoPage, PhoneLogin, WeChat, Laboratory };

struct OneTapCase {
    const char* name;
    const char* answer;
    Outcome outcome;
};

void PrintTo(const OneTapCase& c, std::ostream* os) { *os << c.name; }

class OneTapAnswerTest : public LoginAnswerTest, public ::testing::WithParamInterface<OneTapCase> {};

// Two outcomes can be awaited as a page or a scene. The other two are about nothing more
// happening, so ten frames run before the stack is found empty.
TEST_P(OneTapAnswerTest, LeadsWhereTheAnswerSays) {
    const OneTapCase& c = GetParam();
    AnswerOneTapWith(c.answer);

    Choice()->DoEasyLogin();

    switch (c.outcome) {
    case Outcome::NoPage:
        loop.Step(10);
        EXPECT_EQ(TopPage(), "") << "the choice page has left the stack, and nothing replaced it";
        EXPECT_EQ(CallsTo("wxAuth"), 0u);
        break;
    case Outcome::PhoneLogin:
        EXPECT_TRUE(RunUntil([&] { return TopPage() == LOGIN_PAGE; }));
        break;
    // No reply to wxAuth is scripted here, so the flow stops after the one call and no page
    // follows.
    case Outcome::WeChat:
        loop.Step(10);
        EXPECT_EQ(CallsTo("wxAuth"), 1u);
        EXPECT_EQ(TopPage(), "");
        break;
    case Outcome::Laboratory:
        EXPECT_TRUE(RunUntil([&] { return InLaboratory(); }));
        EXPECT_NE(users.CurrentUser(), nullptr);
        break;
    }
    // Holds for each outcome: the host is asked once, and the answer is logged without the token.
    EXPECT_EQ(CallsTo("getEasyLoginToken"), 1u);
    EXPECT_THAT(LoggedText(), HasSubstr("OnEasyLoginTokenResult: "));
    EXPECT_THAT(LoggedText(), Not(HasSubstr(ONE_TAP_TOKEN)));
}

// Once the one-tap page was launched, "700000" and "500" end without a new page, and "700001"
// opens the phone login. A launch that failed opens it as well, even with "500". "ext":"wx" turns
// either route to WeChat. Answers that cannot be read, including one without "code", fall back to
// the phone login; the bare token checks that unreadable text is not logged as it came.
INSTANTIATE_TEST_SUITE_P(
    Cases, OneTapAnswerTest,
    ::testing::Values(
        OneTapCase{"CancelledOnTheOneTapPage",
                   R"({"code":0,"launch-success":true,"token-code":"700000","token":""})", Outcome::NoPage},
        OneTapCase{"FailedOnTheOneTapPage",
                   R"({"code":0,"launch-success":true,"token-code":"500","token-message":"busy"})", Outcome::NoPage},
        OneTapCase{"SwitchToAnotherWay", R"({"code":0,"launch-success":true,"token-code":"700001","token":""})",
                   Outcome::PhoneLogin},
        OneTapCase{"NotLaunched", R"({"code":1,"launch-success":false,"token-code":"500"})", Outcome::PhoneLogin},
        OneTapCase{"NotLaunchedAsksForWeChat", R"({"code":1,"launch-success":false,"ext":"wx"})", Outcome::WeChat},
        OneTapCase{"SwitchAsksForWeChat", R"({"code":0,"launch-success":true,"token-code":"700001","ext":"wx"})",
                   Outcome::WeChat},
        OneTapCase{"WithoutCode", R"({"launch-success":true,"token-code":"700000"})", Outcome::PhoneLogin},
        OneTapCase{"NotJSON", "one-tap-secret", Outcome::PhoneLogin},
        OneTapCase{"NotAnObject", R"(["one-tap-secret"])", Outcome::PhoneLogin},
        OneTapCase{"Token", R"({"code":0,"launch-success":true,"token-code":"0","token":"one-tap-secret"})",
                   Outcome::Laboratory}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoginAnswerTest, AnAnswerWithoutCodeIsAParseFailure) {
    AnswerOneTapWith(R"({"launch-success":true,"token":""})");

    Choice()->DoEasyLogin();

    ASSERT_TRUE(RunUntil([&] { return TopPage() == LOGIN_PAGE; }));
    // The missing "code" alone makes the answer unreadable, although it is valid JSON and reports
    // a successful launch.
    EXPECT_THAT(LoggedText(), HasSubstr("parse easy login message fail: "));
}

TEST_F(LoginAnswerTest, OneTapWithoutConsentOpensThePhoneLogin) {
    // 2 is the stored refusal. With it the host is not asked for a token at all, and the user
    // still gets a way to log in.
    AppPrefs::PutInt(AppInstance::IS_AGREE_PRIVACY_KEY, 2);

    Choice()->DoEasyLogin();

    ASSERT_TRUE(RunUntil([&] { return TopPage() == LOGIN_PAGE; }));
    EXPECT_EQ(CallsTo("getEasyLoginToken"), 0u);
}

TEST_F(LoginAnswerTest, TheSimulatorAnswersAsTheHostWould) {
    auto* simulator = Find("Canvas/SimulateEasyLogin")->GetComponent<SimulateEasyLoginController>();
    simulator->splashSceneController = controller();
    simulator->node().SetActive(true);

    simulator->OnLoginResult("700000", "");

    EXPECT_FALSE(simulator->node().activeSelf());
    // Code and token are masked whatever they hold, even the empty token passed here, while the
    // token code stays readable.
    EXPECT_THAT(LoggedText(),
                HasSubstr(R"(OnEasyLoginTokenResult: {"code":"******","launch-success":true,"token-code":"700000","token":"******"})"));
}

struct WeChatCase {
    const char* name;
    const char* answer;
    bool logsIn;
};

void PrintTo(const WeChatCase& c, std::ostream* os) { *os << c.name; }

class WeChatAnswerTest : public LoginAnswerTest, public ::testing::WithParamInterface<WeChatCase> {};

TEST_P(WeChatAnswerTest, ACodeLogsInAndAnythingElseOpensThePhoneLogin) {
    const WeChatCase& c = GetParam();
    // Capturing the case by reference works because gtest keeps the parameter alive for the whole
    // test.
    scriptedHost->OnCall("wxAuth", [this, &c](const host::HostCall& call) {
        scriptedHost->SendHostMessage(call.args.front(), SplashSceneController::ON_WX_AUTH_CODE_RESULT, c.answer);
    });
    // The tick has to be set before the login, which otherwise stops at a toast.
    Choice()->privacyCheckbox->SetIsOn(true);

    Choice()->DoWXLogin();

    if (c.logsIn) {
        ASSERT_TRUE(RunUntil([&] { return InLaboratory(); }));
        EXPECT_NE(users.CurrentUser(), nullptr);
        // A code is exchanged with the server exactly once; without a usable code the server is
        // not contacted.
        EXPECT_TRUE(server->RequestsTo("/talmorith/weChatLogin").size() == 1);
    } else {
        ASSERT_TRUE(RunUntil([&] { return TopPage() == LOGIN_PAGE; }));
        EXPECT_TRUE(server->RequestsTo("/talmorith/weChatLogin").empty());
    }
    EXPECT_THAT(LoggedText(), HasSubstr("OnWXAuthCodeResult: "));
    EXPECT_THAT(LoggedText(), Not(HasSubstr(WX_CODE)));
}

// A code that is present but empty counts as none, the same as an error answer or text that is not
// JSON.
INSTANTIATE_TEST_SUITE_P(Cases, WeChatAnswerTest,
                         ::testing::Values(WeChatCase{"WithCode", R"({"wx_auth_code":"wx-secret"})", true},
                                           WeChatCase{"EmptyCode", R"({"wx_auth_code":""})", false},
                                           WeChatCase{"WithoutCode", R"({"errCode":-2})", false},
                                           WeChatCase{"NotJSON", "wx-secret", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoginAnswerTest, WeChatNeedsTheConsentTick) {
    Choice()->privacyCheckbox->SetIsOn(false);

    Choice()->DoWXLogin();

    // Without the tick nothing leaves the app: the host is not called, the toast explains why, and
    // the choice page stays.
    EXPECT_EQ(CallsTo("wxAuth"), 0u);
    EXPECT_THAT(Toasts(), ::testing::ElementsAre(WXLoginPageController::PRIVACY_UNCHECKED_TOAST));
    EXPECT_EQ(TopPage(), LOGIN_CHOICE);
}

TEST_F(LoginAnswerTest, WeChatWithTheTickStoresTheConsentSoTheLoginSurvivesTheNextStart) {
    // Starts from a stored refusal, so the agreement found below can only come from the tick.
    AppPrefs::PutInt(AppInstance::IS_AGREE_PRIVACY_KEY, 2);
    scriptedHost->OnCall("wxAuth", [this](const host::HostCall& call) {
        scriptedHost->SendHostMessage(call.args.front(), SplashSceneController::ON_WX_AUTH_CODE_RESULT,
                                      R"({"wx_auth_code":"wx-secret"})");
    });
    Choice()->privacyCheckbox->SetIsOn(true);

    Choice()->DoWXLogin();

    EXPECT_TRUE(AppInstance::IsPrivacyAgree());
    ASSERT_TRUE(RunUntil([&] { return InLaboratory(); }));
    // Clearing the user in memory forces the check to bring the login back from what was stored,
    // as a new start would have to.
    users.SetCurrentUser(nullptr);
    EXPECT_NE(Value(users.CheckLoginStateAsync()), nullptr) << "the next start restores the login";
}

}  // namespace
}  // namespace ktplox
