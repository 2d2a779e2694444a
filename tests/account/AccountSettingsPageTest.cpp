/*
 * Drives the account settings page and the phone verification page, the latter both for deleting
 * an account and for logging in. The fixtures put the page on a page stack and step the loop so
 * that it starts; the tests then tap controls or call the page's methods. Results are read from
 * the visible controls, the toasts, the stack, the loaded scenes and the server's requests. Waits
 * for an answer run frames of zero length, so a countdown does not move while the server replies.
 */
#include "app/account/AccountSettingsPage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "account/UserCenterPagesFixture.h"
#include "app/account/UserLoginPageController.h"
#include "app/foundation/AppPrefs.h"
#include "app/scenes/UserCenterPages.h"
#include "app/startup/StartupPages.h"
#include "devserver/Reply.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace ktplox {
namespace {

using devserver::Reply;
using Mode = SceneNavigationUtils::StartupMode;
using ::testing::ElementsAre;

// A profile editor that finishes when told.
class TestSetupPage : public BasePageController, public ISetupUserInfoPage {};

// Builds a page with just the test editor on it, so the settings page can open an editor whose
// finish event the test raises itself.
engine::Prefab TestSetupPageTemplate() {
    return engine::Prefab("SetupUserInfoPage", [](engine::Node& root) { root.AddComponent<TestSetupPage>(); });
}

class AccountSettingsPageTest : public testing::UserCenterPagesFixture {
protected:
    void SetUp() override {
        UserCenterPagesFixture::SetUp();
        // The login comes before the page is made, so the page starts with a current user. It also
        // gives the tests a user object to compare with later.
        user = LogIn();
        page = Push<AccountSettingsPage>(scenes::AccountSettingsPageTemplate(TestSetupPageTemplate()));
        loop.Step();
    }

    // The result of Find is dereferenced unchecked, so the path must name an existing node.
    engine::Node& Named(const std::string& path) const { return *page->node().Find(path); }
    bool BoxShown() const { return page->logoutConfirmBox->activeSelf(); }
    bool QuestionShown() const { return page->messageBox->node().activeSelf(); }
    // A tap on the dimmed area around a box's panel.
    void TapOutsideTheBox() {
        // The point has to lie on the dimmed area and outside the panel. Press and release share
        // it, so together they make a tap.
        ui.PressAt({40, 40});
        ui.ReleaseAt({40, 40});
    }
    // Pages on the stack above this one.
    int PagesAbove() const {
        // The settings page sits at index 0, so counting starts at 1 and ends at the first index
        // without a page. With one page opened on top, index 1 is found, index 2 is not, and the
        // result is 1.
        int count = 0;
        while (scene.stack->GetPageAtIndex(1 + count)) {
            ++count;
        }
        return count;
    }

    std::shared_ptr<UserInfo> user;
    AccountSettingsPage* page = nullptr;
};

TEST_F(AccountSettingsPageTest, StartsTitledWithBothBoxesHidden) {
    EXPECT_EQ(Named("TopBar/Text").GetComponent<engine::ui::Text>()->text(), "移民局");
    EXPECT_FALSE(BoxShown());
    EXPECT_FALSE(QuestionShown());
}

TEST_F(AccountSettingsPageTest, ATapBesideTheLogoutBoxOnlyClosesIt) {
    // The click's report is awaited at the end, so the server side has to be ready before the tap.
    ServeReports();
    ui.Click(Named("LogoutButton"));
    ASSERT_TRUE(BoxShown());
    TapOutsideTheBox();
    EXPECT_FALSE(BoxShown());
    EXPECT_EQ(users.CurrentUser(), user);
    // Two more frames give a wrongly started scene load the chance to show up.
    loop.Step(2);
    EXPECT_TRUE(loadedScenes.empty());
    // The tap on the logout button is reported even though the user then backs out.
    EXPECT_TRUE(WaitForAction(ReportManager::Action::ClickLogout));
}

TEST_F(AccountSettingsPageTest, ConfirmedLogoutEndsTheLoginAndLoadsTheStartupScene) {
    ui.Click(Named("LogoutButton"));
    ui.Click(Named("LogoutConfirmBox/Dialog/ConfirmButton"));
    loop.Step();
    EXPECT_EQ(users.CurrentUser(), nullptr);
    EXPECT_FALSE(UserFileExists());
    // The mode is left behind for the start-up scene, which is how it can tell a logout from a
    // deleted account.
    EXPECT_EQ(SceneNavigationUtils::EnterStartupSceneMode(), Mode::FromLogout);
    EXPECT_THAT(loadedScenes, ElementsAre(SceneNavigationUtils::SPLASH_SCENE_NAME));
}

TEST_F(AccountSettingsPageTest, ASecondLogoutWhileTheSceneLoadsDoesNothing) {
    int logouts = 0;
    users.onUserLogout.Add([&] { ++logouts; });
    // No frame runs between the two calls, so the second arrives while the scene change is still
    // pending. The logout event and the scene load must each happen once.
    page->DoLogout();
    page->DoLogout();
    loop.Step(2);
    EXPECT_EQ(logouts, 1);
    EXPECT_THAT(loadedScenes, ElementsAre(SceneNavigationUtils::SPLASH_SCENE_NAME));
}

TEST_F(AccountSettingsPageTest, LogoffAnsweredNoChangesNothing) {
    ui.Click(Named("LogoffButton"));
    ASSERT_TRUE(QuestionShown());
    // A negative answer closes the question and neither opens a page nor touches the login.
    ui.Click(Named("MessageBox/AlertDialog/NegativeButton"));
    loop.Step();
    EXPECT_FALSE(QuestionShown());
    EXPECT_EQ(PagesAbove(), 0);
    EXPECT_EQ(users.CurrentUser(), user);
}

TEST_F(AccountSettingsPageTest, LogoffAnsweredYesOpensOneVerificationPageInLogoffMode) {
    ui.Click(Named("LogoffButton"));
    // The repeated call must not queue a second question or page: one positive answer then leaves
    // exactly one page above.
    page->Logoff();  // pressed again while the question is open
    ui.Click(Named("MessageBox/AlertDialog/PositiveButton"));
    loop.Step();
    ASSERT_EQ(PagesAbove(), 1);
    auto* verification = scene.stack->GetPageAtIndex(1)->GetComponent<UserLoginPageController>();
    ASSERT_NE(verification, nullptr);
    // Login and log-off share this controller; the flag picks the mode, and the title and buttons
    // checked below follow from it.
    EXPECT_FALSE(verification->isForLoggedIn);
    EXPECT_EQ(verification->topLogo->text(), "注销");
    EXPECT_TRUE(verification->logoffButton->node().activeSelf());
    EXPECT_TRUE(verification->cancelButton->node().activeSelf());
    EXPECT_FALSE(verification->loginButton->node().activeSelf());
    // Pushing a page deactivates the one beneath it.
    EXPECT_FALSE(page->node().activeSelf());

    // The verification page's success leaves for the start-up scene.
    verification->onLogoffFinish.Invoke();
    loop.Step();
    EXPECT_EQ(SceneNavigationUtils::EnterStartupSceneMode(), Mode::FromLogoff);
    EXPECT_THAT(loadedScenes, ElementsAre(SceneNavigationUtils::SPLASH_SCENE_NAME));
}

TEST_F(AccountSettingsPageTest, TheProfileEditorPopsItselfWhenDone) {
    ui.Click(Named("ManageAccountButton"));
    loop.Step();
    ASSERT_EQ(PagesAbove(), 1);
    auto* setup = scene.stack->GetPageAtIndex(1)->GetComponent<TestSetupPage>();
    // The settings page listens for this event and takes the editor off the stack, which makes the
    // settings page active again.
    setup->onSetupFinish.Invoke();
    loop.Step();
    EXPECT_EQ(PagesAbove(), 0);
    EXPECT_TRUE(page->node().activeSelf());
}

TEST_F(AccountSettingsPageTest, TheAvatarFollowsProfileChangesAndALaterAskWins) {
    // Each test picture has a colour of its own, so the sprite's colour tells which one is shown.
    AddAvatar("5", {0, 150, 0, 255});
    Value(users.UpdateUserInfoAsync(user->Nickname, "5", user->Area, user->Birthday));
    // The update finishes before the picture is sure to be loaded, so the colour is polled.
    ASSERT_TRUE(loop.RunUntil([&] { return ColorOf(page->avatarImage->sprite).g == 150; }, ANSWER_WAIT, 0.0));

    // A slow picture asked for first, a quick one after it.
    AddAvatar("big", {200, 0, 0, 255}, 1200, true);
    AddAvatar("small", {0, 0, 200, 255});
    // The id is changed on the object and the page is notified directly, which leaves the server
    // out. Both notifications come without a frame between them, so the two loads overlap.
    user->AvatarId = "big";
    page->OnUserInfoUpdate(user);
    user->AvatarId = "small";
    page->OnUserInfoUpdate(user);
    // Waits until the slow picture has loaded as well. Checking earlier could pass merely because
    // the late result had not arrived to replace the newer one.
    Finish(ResourceManager::Manager().LoadAvatarAsync("big"));
    loop.Step(3, 0.0);
    EXPECT_EQ(ColorOf(page->avatarImage->sprite), (engine::Color32{0, 0, 200, 255}));

    // An id without a picture shows none.
    user->AvatarId = "none";
    page->OnUserInfoUpdate(user);
    ASSERT_TRUE(loop.RunUntil([&] { return page->avatarImage->sprite == nullptr; }, ANSWER_WAIT, 0.0));
}

TEST_F(AccountSettingsPageTest, ADestroyedPageNoLongerListens) {
    // The count is compared with its earlier value because other objects may listen to the same
    // event.
    const std::size_t listeners = users.onUserInfoUpdate.Count();
    scene.stack->PopTopPage();
    loop.Step();
    EXPECT_EQ(users.onUserInfoUpdate.Count(), listeners - 1);
}

// ---- The log-off verification page ----------------------------------------------

class LogoffPageTest : public testing::UserCenterPagesFixture {
protected:
    void SetUp() override {
        UserCenterPagesFixture::SetUp();
        // Deleting an account needs a login, so it comes before the page is opened.
        user = LogIn();
        engine::Node* node = engine::Instantiate(scenes::LogoffPageTemplate());
        page = node->GetComponent<UserLoginPageController>();
        // The mode and the finish listener are set before the push, so both are in place when the
        // page starts.
        page->isForLoggedIn = false;
        page->onLogoffFinish.Add([this] { ++finished; });
        scene.stack->PushPage(node, true);
        loop.Step();
    }

    std::string Label(engine::ui::Button* button) const {
        return button->node().Find("Text")->GetComponent<engine::ui::Text>()->text();
    }

    // Fills in the phone, presses the button and waits for the first toast, which appears on
    // success and on failure alike. It suits one call per test: with a toast already recorded the
    // wait would end at once.
    void RequestCode(const std::string& phone = PHONE) {
        page->phoneInputField->SetText(phone);
        ui.Click(page->getVerifyCodeButton->node());
        ASSERT_TRUE(loop.RunUntil([&] { return !Toasts().empty(); }, ANSWER_WAIT, 0.0));
    }

    std::shared_ptr<UserInfo> user;
    UserLoginPageController* page = nullptr;
    int finished = 0;
};

TEST_F(LogoffPageTest, TheSubmitNeedsAValidPhoneAndACode) {
    EXPECT_FALSE(page->logoffButton->Interactable());
    // Ten digits are one short of a valid number, so the button stays off even with a code filled
    // in. A valid phone and a code turn it on, and clearing the code turns it off again.
    page->phoneInputField->SetText("1391234567");
    page->verifyCodeInputField->SetText("1");
    EXPECT_FALSE(page->logoffButton->Interactable());
    page->phoneInputField->SetText(PHONE);
    EXPECT_TRUE(page->logoffButton->Interactable());
    page->verifyCodeInputField->SetText("");
    EXPECT_FALSE(page->logoffButton->Interactable());
}

TEST_F(LogoffPageTest, TheCodeButtonsCountDownAfterASentCode) {
    RequestCode();
    EXPECT_THAT(Toasts(), ElementsAre("获取验证码成功"));
    // The first quarter second leaves 59.75 s, which is shown rounded as 60.
    loop.Step(1, 0.25);
    EXPECT_EQ(Label(page->getVerifyCodeButton.Get()), "重新发送(60秒)");
    EXPECT_EQ(Label(page->reGetVerifyCodeButton.Get()), "60秒后重新发送");
    EXPECT_FALSE(page->getVerifyCodeButton->interactable());
    EXPECT_FALSE(page->reGetVerifyCodeButton->interactable());

    struct Case {
        int frames;  // of a quarter second
        const char* label;
        const char* reLabel;
    };
    // From 59.75 s left: 2.5 s left shows 2, 3.5 s (earlier) shows 4.
    for (const Case& c : {Case{225, "重新发送(4秒)", "4秒后重新发送"}, Case{4, "重新发送(2秒)", "2秒后重新发送"}}) {
        // 225 frames take 56.25 s and leave 3.5; four more take 1 s and leave 2.5. Halves go to
        // the even number, hence 4 and then 2, where rounding halves up would show 3 for the
        // second.
        loop.Step(c.frames, 0.25);
        // A frame of zero length lets the labels catch up without moving the countdown.
        loop.Step(1, 0.0);
        EXPECT_EQ(Label(page->getVerifyCodeButton.Get()), c.label);
        EXPECT_EQ(Label(page->reGetVerifyCodeButton.Get()), c.reLabel);
    }
    // Seven frames use 1.75 of the 2.5 s left, so the buttons are ready again with 0.75 s
    // remaining and the countdown does not run down to zero.
    loop.Step(7, 0.25);
    EXPECT_EQ(Label(page->getVerifyCodeButton.Get()), "获取验证码");
    EXPECT_EQ(Label(page->reGetVerifyCodeButton.Get()), "重发验证码");
    EXPECT_TRUE(page->getVerifyCodeButton->interactable());
}

TEST_F(LogoffPageTest, AFailedCodeRequestToastsAndLeavesNoCountdown) {
    server->Script("/talmorith/gcode", Reply::Api(500001, "短信服务繁忙"));
    RequestCode();
    // The toast joins the page's own prefix with the message from the server's reply.
    EXPECT_THAT(Toasts(), ElementsAre("获取验证码失败：短信服务繁忙"));
    loop.Step();
    // The countdown belongs to a sent code, so after a failure the user can ask again immediately.
    EXPECT_TRUE(page->getVerifyCodeButton->interactable());
    EXPECT_EQ(Label(page->getVerifyCodeButton.Get()), "获取验证码");
}

TEST_F(LogoffPageTest, AnInvalidPhoneAsksForAValidOne) {
    // The count is taken beforehand because the login in SetUp asks for a code too.
    const std::size_t requests = RequestsTo("/gcode").size();
    page->phoneInputField->SetText("1391234");
    // Calling the method directly tests its own check of the number, whatever state the button is
    // in.
    page->GetVerifyCode();
    EXPECT_THAT(Toasts(), ElementsAre("请输入有效的电话号码"));
    EXPECT_EQ(RequestsTo("/gcode").size(), requests);
}

TEST_F(LogoffPageTest, ASuccessfulLogoffDeletesTheAccountOnce) {
    const std::string oldToken = user->AccessToken().token;
    RequestCode();
    page->verifyCodeInputField->SetText(SMS_CODE);
    // The second submit comes before a frame has run, while the first is still waiting for its
    // answer. It must be dropped, or there would be two requests and a second finish.
    page->DoLoginAction();
    page->DoLoginAction();  // a second submit while the first runs
    ASSERT_TRUE(loop.RunUntil([&] { return finished > 0; }, ANSWER_WAIT, 0.0));
    // A second finish would arrive late, so a few more frames run before the count is checked.
    loop.Step(3, 0.0);

    EXPECT_EQ(finished, 1);
    EXPECT_EQ(RequestsTo("/logoff").size(), 1u);
    EXPECT_THAT(Toasts(), ElementsAre("获取验证码成功", "注销成功"));
    EXPECT_EQ(users.CurrentUser(), nullptr);
    EXPECT_FALSE(UserFileExists());
    // The page stays until the scene changes.
    EXPECT_TRUE(page->node().activeSelf());

    // The old login is gone on the server too.
    users.SetCurrentUser(user);
    EXPECT_NE(Failure(users.RefreshUserInfo(false)), nullptr);
    // Clears the old user again, so the login below starts without one.
    users.SetCurrentUser(nullptr);
    // The number starts a new account.
    EXPECT_NE(LogIn()->UserId, user->UserId);
}

TEST_F(LogoffPageTest, ARefusedLogoffToastsAndKeepsTheLogin) {
    RequestCode();
    page->verifyCodeInputField->SetText("000000");
    page->DoLoginAction();
    // The first toast reports the sent code and the second the refusal, so the wait is for two.
    ASSERT_TRUE(loop.RunUntil([&] { return Toasts().size() == 2; }, ANSWER_WAIT, 0.0));
    EXPECT_EQ(Toasts()[1], "注销失败：验证码错误");
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(users.CurrentUser(), user);
    EXPECT_TRUE(UserFileExists());
}

TEST_F(LogoffPageTest, AnEmptyCodeAsksForOne) {
    page->phoneInputField->SetText(PHONE);
    // The submit button is off while the code is empty, so the action is called directly to reach
    // its own check.
    page->DoLoginAction();
    EXPECT_THAT(Toasts(), ElementsAre("请输入验证码"));
}

TEST_F(LogoffPageTest, CancelLeavesThePage) {
    ui.Click(page->cancelButton->node());
    loop.Step();
    // This was the sole page on the stack, so index 0 is empty once it has gone.
    EXPECT_EQ(scene.stack->GetPageAtIndex(0), nullptr);
}

}  // namespace
}  // namespace ktplox

namespace ktplox {
namespace {

// ---- The same page in login mode ----------------------------------------------

class UserLoginPageTest : public testing::UserCenterPagesFixture {
protected:
    // Opening is left to the tests and not done in SetUp, because the saved consent has to be
    // changed before the page is created.
    void Open() {
        engine::Node* node = engine::Instantiate(scenes::UserLoginPageTemplate());
        page = node->GetComponent<UserLoginPageController>();
        page->onLoginFinish.Add([this](const std::shared_ptr<UserInfo>& user) { loggedIn = user; });
        scene.stack->PushPage(node, true);
        loop.Step();
    }

    bool DialogShown() const { return page->node().Find("PrivacyDialog")->activeSelf(); }

    UserLoginPageController* page = nullptr;
    std::shared_ptr<UserInfo> loggedIn;
};

TEST_F(UserLoginPageTest, ShowsTheLoginControlsOnly) {
    Open();
    EXPECT_EQ(page->topLogo->text(), "登录");
    EXPECT_TRUE(page->loginButton->node().activeSelf());
    EXPECT_FALSE(page->logoffButton->node().activeSelf());
    EXPECT_FALSE(page->cancelButton->node().activeSelf());
    // The privacy notice belongs to login mode, while the consent dialog stays hidden until an
    // action needs it.
    EXPECT_TRUE(page->loginPrivacyAndPermissionNotify->activeSelf());
    EXPECT_FALSE(DialogShown());
}

TEST_F(UserLoginPageTest, WithoutTheTickTheConsentComesFirst) {
    // The fixture stores the consent as given; clearing it makes the box start unticked.
    AppPrefs::PutInt(AppInstance::IS_AGREE_PRIVACY_KEY, 0);
    Open();
    ASSERT_FALSE(page->privacyCheckBox->isOn());
    page->phoneInputField->SetText(PHONE);
    page->GetVerifyCode();
    ASSERT_TRUE(DialogShown());
    // Asking for a code without consent opens the dialog and holds the request back.
    EXPECT_TRUE(RequestsTo("/gcode").empty());

    ui.Click(*page->node().Find("PrivacyDialog/Panel/AgreeButton"));
    EXPECT_FALSE(DialogShown());
    EXPECT_TRUE(page->privacyCheckBox->isOn());
    // Agreeing also resumes the held request: the toast arrives without a second press of the code
    // button.
    ASSERT_TRUE(loop.RunUntil([&] { return !Toasts().empty(); }, ANSWER_WAIT, 0.0));

    page->verifyCodeInputField->SetText(SMS_CODE);
    ui.Click(page->loginButton->node());
    ASSERT_TRUE(loop.RunUntil([&] { return loggedIn != nullptr; }, ANSWER_WAIT, 0.0));
    // The finish event hands over the very object that is now the current user, not a copy.
    EXPECT_EQ(loggedIn, users.CurrentUser());
    EXPECT_THAT(Toasts(), ElementsAre("获取验证码成功", "登录成功"));
}

TEST_F(UserLoginPageTest, ARefusedConsentRequestsNothing) {
    AppPrefs::PutInt(AppInstance::IS_AGREE_PRIVACY_KEY, 0);
    Open();
    page->phoneInputField->SetText(PHONE);
    page->GetVerifyCode();
    ui.Click(*page->node().Find("PrivacyDialog/Panel/DisagreeButton"));
    // A request sent in spite of the refusal would need a moment to appear, so a few frames pass
    // before the check.
    loop.Step(3, 0.0);
    EXPECT_FALSE(DialogShown());
    EXPECT_FALSE(page->privacyCheckBox->isOn());
    EXPECT_TRUE(RequestsTo("/gcode").empty());
}

TEST_F(UserLoginPageTest, AFailedLoginToastsAndKeepsThePage) {
    Open();
    // With the stored consent the box is ticked from the start, so the submit goes to the server
    // without the dialog.
    ASSERT_TRUE(page->privacyCheckBox->isOn());
    page->phoneInputField->SetText(PHONE);
    // No code was requested in this test, and the server answers just as it does to a wrong one.
    page->verifyCodeInputField->SetText("000000");
    page->DoLoginAction();
    ASSERT_TRUE(loop.RunUntil([&] { return !Toasts().empty(); }, ANSWER_WAIT, 0.0));
    EXPECT_THAT(Toasts(), ElementsAre("登录失败：验证码错误"));
    EXPECT_EQ(loggedIn, nullptr);
    EXPECT_TRUE(page->node().activeSelf());
}

}  // namespace
}  // namespace ktplox
