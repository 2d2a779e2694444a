/*
 * Drives the user home, user center and about pages through a real page stack, with a development
 * server behind the requests and a scripted host behind the native calls. A test logs in, pushes a
 * page, clicks its nodes and then steps the loop, because answers, pictures and page changes
 * arrive over later frames. The checks read the nodes, the toasts, the calls the host received and
 * the actions reported to the server. Tests about a page's end hold it through engine::Ref, which
 * turns false once the page is destroyed. The about page tests add a clock that they move by hand.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "account/UserCenterPagesFixture.h"
#include "app/account/AboutUSPageController.h"
#include "app/account/BindPhonePageController.h"
#include "app/account/UserCenterPage.h"
#include "app/account/UserHomePageController.h"
#include "app/foundation/AppInstance.h"
#include "app/foundation/BridgeUtils.h"
#include "app/scenes/UserCenterPages.h"
#include "app/widgets/TopBarController.h"
#include "devserver/Reply.h"
#include "engine/core/Application.h"
#include "engine/ui/Text.h"

namespace ktplox {
namespace {

using devserver::Reply;
using ReportAction = ReportManager::Action;

// The path is relative to the page and must lead to a node that carries a Text component.
std::string TextOf(const engine::Node& page, const std::string& path) {
    return page.Find(path)->GetComponent<engine::ui::Text>()->text();
}

class UserHomePagesTest : public testing::UserCenterPagesFixture {
protected:
    void SetUp() override {
        UserCenterPagesFixture::SetUp();
        // The host's ids are kept for the process once read, so every suite
        // answers the same.
        scriptedHost->SetText("getOAID", "oaid-1");
        scriptedHost->SetText("getAndroidId", "android-1");
    }

    // Gives every login in this suite a campaign, which is what the user home's popup test relies
    // on.
    void ConfigureServer(devserver::ServerOptions& options) override {
        options.accounts.campaign = nlohmann::ordered_json{
            {"id", "c1"}, {"popup", "https://pages.example/popup"}, {"landingPage", "https://pages.example/land"}};
    }

    // The profile update follows the login because it applies to the current user. The returned
    // record is the one the pages show, so a test can change it and expect the page to follow.
    std::shared_ptr<UserInfo> LogInWithProfile() {
        auto user = LogIn();
        Value(users.UpdateUserInfoAsync("小明", "3", "北京市", "2012-01-02"));
        return user;
    }

    // The stack owns the page, so the pointer is good only while the page is on it.
    UserHomePageController* PushUserHome() {
        return Push<UserHomePageController>(scenes::UserHomePageTemplate());
    }
};

// ---- User home ----------------------------------------------------------------

TEST_F(UserHomePagesTest, UserHomeShowsTheUserAndFollowsProfileUpdates) {
    // The wait for the reported action at the end depends on the server taking reports.
    ServeReports();
    const auto user = LogInWithProfile();
    // Each avatar is one plain colour, so the sprite's colour tells which id was loaded.
    AddAvatar("3", {200, 0, 0, 255});
    AddAvatar("7", {0, 0, 200, 255});
    UserHomePageController* home = PushUserHome();
    ASSERT_NE(home, nullptr);
    loop.Step();  // the top bar starts

    EXPECT_EQ(TextOf(home->node(), "TopBar/Text"), user->UserDesc);
    EXPECT_EQ(home->nicknameText->text(), "小明");
    // The picture comes after the page is already up, so the sprite is null at first.
    ASSERT_TRUE(loop.RunUntil([&] { return home->avatarImage->sprite != nullptr; }, ANSWER_WAIT, 0.0));
    EXPECT_EQ(ColorOf(home->avatarImage->sprite), (engine::Color32{200, 0, 0, 255}));

    // Set directly on the record, this announces nothing by itself; the top bar takes it up with
    // the profile update that follows.
    user->UserDesc = "高中生物";
    Value(users.UpdateUserInfoAsync("小红", "7", "杭州市", "2012-01-02"));
    EXPECT_EQ(TextOf(home->node(), "TopBar/Text"), "高中生物");
    EXPECT_EQ(home->nicknameText->text(), "小红");
    // The old picture has a blue value of 0 and the new one 200, so the wait cannot end on the old
    // sprite.
    ASSERT_TRUE(loop.RunUntil([&] { return ColorOf(home->avatarImage->sprite).b == 200; }, ANSWER_WAIT, 0.0));
    EXPECT_TRUE(WaitForAction(ReportAction::UserHome));
}

TEST_F(UserHomePagesTest, ADestroyedUserHomeNoLongerListens) {
    LogInWithProfile();
    // Others may be listening already, so the counts are compared with this one and not with zero.
    const std::size_t listeners = users.onUserInfoUpdate.Count();
    const engine::Ref<UserHomePageController> home = PushUserHome();
    EXPECT_EQ(users.onUserInfoUpdate.Count(), listeners + 1);
    scene.stack->PopTopPage();
    loop.Step();
    EXPECT_FALSE(home);
    EXPECT_EQ(users.onUserInfoUpdate.Count(), listeners);
}

TEST_F(UserHomePagesTest, TheCampaignPopupShowsOncePerProcess) {
    ServeReports();
    const auto user = LogInWithProfile();
    PushUserHome();
    scene.stack->PopTopPage();
    loop.Step();
    PushUserHome();
    // Both visits must have been reported before the dialogs are counted; otherwise a second popup
    // could still be on its way.
    ASSERT_TRUE(WaitForAction(ReportAction::UserHome, 2));

    const auto dialogs = scriptedHost->CallsTo("openWebViewDialog");
    ASSERT_EQ(dialogs.size(), 1u);
    // The fourth argument is the user JSON for the page, and the last names the node that receives
    // the dialog's messages.
    EXPECT_THAT(dialogs[0].args, ::testing::ElementsAre(user->UserDesc, "https://pages.example/popup", "false", "",
                                                        "UserHomePage"));
    EXPECT_EQ(CountOf(ReportedActions(), "1031"), 1u);
}

TEST_F(UserHomePagesTest, EnteringTheLaboratoryWithoutSpecimensStaysHere) {
    LogInWithProfile();
    UserHomePageController* home = PushUserHome();
    ui.Click(*home->node().Find("EnterAppButton"));
    ASSERT_TRUE(loop.RunUntil([&] { return !Toasts().empty(); }, ANSWER_WAIT, 0.0));
    // One more frame, so that whatever follows the toast is done before the loading dialog is
    // looked at.
    loop.Step();
    EXPECT_THAT(Toasts(), ::testing::ElementsAre("加载标本列表失败"));
    EXPECT_FALSE(home->loadingDialog->activeSelf());
    // The failed list must stop the entry before a scene change is asked for.
    EXPECT_TRUE(loadedScenes.empty());
}

TEST_F(UserHomePagesTest, LogoutRunsTheOwnersHandlerAndLeavesTheStack) {
    LogInWithProfile();
    const engine::Ref<UserHomePageController> home = PushUserHome();
    int logouts = 0;
    // Counting instead of setting a flag also catches a handler that runs twice.
    home->onLogoutClick.Add([&] { ++logouts; });
    ui.Click(*home->node().Find("LogoutButton"));
    EXPECT_EQ(logouts, 1);
    EXPECT_FALSE(home);
    // The page was the only one pushed, so nothing may be left at the bottom of the stack.
    EXPECT_EQ(scene.stack->GetPageAtIndex(0), nullptr);
}

TEST_F(UserHomePagesTest, ADeepLinkFromTheDialogGoesUpFromTheReceiver) {
    engine::Node* root = engine::Node::Create("DeepLinks");
    // The handler sits on the parent and not on the receiver, so the text arrives only if the
    // message travels upwards.
    engine::Node* receiver = engine::Node::Create("Receiver", root);
    std::string received;
    // An empty component whose only use is to carry the message handler.
    struct Handler : engine::Component {};
    root->AddComponent<Handler>()->RegisterMessageHandler(
        UserHomePageController::HANDLE_DEEP_LINK_MESSAGE, [&](const std::string& text) { received = text; });
    AppInstance::SetDeepLinkReceiver(receiver);
    UserHomePageController* home = PushUserHome();

    home->OnDeepLinkMessage(R"({"type":"deeplink","action":"lab"})");
    EXPECT_EQ(received, R"({"type":"deeplink","action":"lab"})");
    // The receiver is set for the whole application, so it is cleared before its node is destroyed
    // with the root.
    AppInstance::SetDeepLinkReceiver(nullptr);
    engine::Destroy(root);
}

// ---- User center --------------------------------------------------------------

TEST_F(UserHomePagesTest, TheBindingIsOfferedOnlyWhileThePhoneIsNotBound) {
    struct Case {
        bool bound;
        engine::RuntimePlatform platform;
        bool offered;
    };
    // The first and last cases differ only in the platform: a bound phone hides the offer on a
    // device, while the editor shows it regardless.
    for (const Case& c : {Case{true, engine::RuntimePlatform::Device, false},
                          Case{false, engine::RuntimePlatform::Device, true},
                          Case{true, engine::RuntimePlatform::Editor, true}}) {
        const auto user = LogIn();
        // Set before the push, so the page finds the flag when it opens.
        user->IsPhoneBinded = c.bound;
        engine::Application::SetPlatform(c.platform);
        auto* center = Push<UserCenterPage>(scenes::UserCenterPageTemplate());
        loop.Step();
        EXPECT_EQ(center->bindPhoneButton->node().activeSelf(), c.offered) << c.bound;
        EXPECT_EQ(TextOf(center->node(), "TopBar/Text"), "服务大厅");
        // The next case pushes a new page and must not find this one beneath it.
        scene.stack->PopTopPage();
        loop.Step();
    }
}

TEST_F(UserHomePagesTest, TheUserCenterWithoutAUserShowsTheLoggedOutState) {
    ServeReports();
    // Nobody has logged in here, so the page has to open without a current user.
    auto* center = Push<UserCenterPage>(scenes::UserCenterPageTemplate());
    loop.Step();
    EXPECT_FALSE(center->bindPhoneButton->node().activeSelf());
    EXPECT_EQ(center->avatarImage->sprite, nullptr);
    EXPECT_TRUE(WaitForAction(ReportAction::UserService));
}

TEST_F(UserHomePagesTest, AnAvatarArrivingAfterItsPageIsGoneIsDropped) {
    LogInWithProfile();
    AddAvatar("3", {200, 0, 0, 255}, 512);
    // The page asks for its avatar when it opens and is popped at once, so the answer finds no
    // page.
    const engine::Ref<UserCenterPage> center = Push<UserCenterPage>(scenes::UserCenterPageTemplate());
    scene.stack->PopTopPage();
    loop.Step();
    ASSERT_FALSE(center);
    // Decoded after the page's: the page's picture has arrived by now, and
    // the sanitizer sees any touch of the freed page.
    Finish(ResourceManager::Manager().LoadAvatarAsync("3"));
    loop.Step();
}

TEST_F(UserHomePagesTest, AfterABindingTheUserCenterStopsOfferingIt) {
    LogIn();
    // Cleared by hand so that the button is offered and can be clicked.
    users.CurrentUser()->IsPhoneBinded = false;
    auto* center = Push<UserCenterPage>(scenes::UserCenterPageTemplate());
    ui.Click(center->bindPhoneButton->node());
    loop.Step();
    auto* bind = scene.stack->GetPageAtIndex(1)->GetComponent<BindPhonePageController>();
    ASSERT_NE(bind, nullptr);

    bind->phoneInput->SetText("13700001111");
    ui.Click(bind->bindPhoneButton->node());
    ASSERT_TRUE(loop.RunUntil([&] { return bind->verifyCodePage->activeSelf(); }, ANSWER_WAIT, 0.0));
    // Nothing is clicked after this: filling in the code is enough to send it.
    bind->verifyCodeInput->SetText(SMS_CODE);
    ASSERT_TRUE(loop.RunUntil([&] { return !bind->verifyCodePage->activeSelf(); }, ANSWER_WAIT, 0.0));
    EXPECT_THAT(Toasts(), ::testing::Contains("绑定成功"));

    // Going back shows the covered page again, and it must then have noticed the new binding.
    ui.Click(*bind->node().Find("TopBar/BackButton"));
    loop.Step();
    EXPECT_TRUE(center->node().activeSelf());
    EXPECT_FALSE(center->bindPhoneButton->node().activeSelf());
}

TEST_F(UserHomePagesTest, TheAboutPageOpensBackable) {
    LogIn();
    auto* center = Push<UserCenterPage>(scenes::UserCenterPageTemplate());
    ui.Click(*center->node().Find("AboutUSButton"));
    loop.Step();
    engine::Node* about = scene.stack->GetPageAtIndex(1);
    ASSERT_NE(about->GetComponent<AboutUSPageController>(), nullptr);
    // A covered page is inactive until the page above it leaves.
    EXPECT_FALSE(center->node().activeSelf());
    EXPECT_TRUE(scene.stack->NavigationBack());
    loop.Step();
    EXPECT_TRUE(center->node().activeSelf());
}

// ---- About page ---------------------------------------------------------------

class AboutUSPageTest : public UserHomePagesTest {
protected:
    void SetUp() override {
        UserHomePagesTest::SetUp();
        // Replaces the base fixture's clock. It reads the member at each call, so storing a new
        // value moves time at once.
        AppInstance::SetClock([this] { return milliseconds.load(); });
    }

    // A tap at that many milliseconds after the first.
    void TapAt(std::int64_t offset) {
        // The time is set before the click, since the page takes the time of the tap while
        // handling it.
        milliseconds = START_TIME * 1000 + offset;
        ui.Click(page->aboutUsButton->node());
    }

    bool PanelShown() const { return page->idText->node().activeSelf(); }

    // Atomic, so the clock may be read on another thread while the test moves it.
    std::atomic<std::int64_t> milliseconds{START_TIME * 1000};
    // Set by the test after its push; TapAt() and PanelShown() need it.
    AboutUSPageController* page = nullptr;
};

TEST_F(AboutUSPageTest, FiveTapsWithinThreeSecondsRevealTheIdentifiers) {
    const auto user = LogIn();
    page = Push<AboutUSPageController>(scenes::AboutUSPageTemplate());
    EXPECT_EQ(page->appVersionText->text(), "当前版本:" + AppInstance::AppVersion());
    EXPECT_FALSE(PanelShown());

    // The fifth tap comes 3200 ms after the first, which is too late for the three seconds, so
    // nothing shows yet.
    for (std::int64_t at : {0, 500, 1000, 1500, 3200}) {
        TapAt(at);
        EXPECT_FALSE(PanelShown()) << at;
    }
    // Now the last five taps are those from 500 to 3400, a span of 2900 ms. The window slides with
    // the taps instead of starting over after a miss.
    TapAt(3400);
    ASSERT_TRUE(PanelShown());
    // The digests belong to the ids given to the host in SetUp(), so changing an id there means
    // changing its digest here.
    EXPECT_EQ(page->idText->text(), "Guid: " + AppInstance::Uid() +
                                        "\nOaid: oaid-1\nOaidMd5: 222b89f285c433efd48e76dfbbbebb0e"
                                        "\nAndroidId: android-1\nAndroidMd5: 7ba020efbaea41b264ecac1fd3c53741"
                                        "\nUid: " +
                                        user->UserId);

    // The record starts again: four quick taps do not reveal it a second time.
    page->idText->node().SetActive(false);
    // Had the tap at 3400 been kept, the one at 3800 would be the fifth within 400 ms and show the
    // panel.
    for (std::int64_t at : {3500, 3600, 3700, 3800}) {
        TapAt(at);
    }
    EXPECT_FALSE(PanelShown());
    // The fifth tap of the new run, 400 ms after its first at 3500.
    TapAt(3900);
    EXPECT_TRUE(PanelShown());
}

}  // namespace
}  // namespace ktplox
