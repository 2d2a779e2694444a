/*
 * Covers two ways the start-up scene decides what to show or do: the back key, and the mode in
 * which the scene is entered. The back key tests bring up a page or dialog, press Escape over
 * whole frames and look at the toasts, the top page and the quit request. The entry tests load the
 * scene, swap in simple page templates as soon as its controller exists, and then let the scene
 * open its page.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>

#include "StartupFixture.h"
#include "engine/core/Input.h"

namespace ktplox {
namespace {

using ::testing::ElementsAre;
using StartupMode = SceneNavigationUtils::StartupMode;

constexpr const char* AGAIN = "再按一次";

class BackKeyTest : public testing::StartupFixture {
protected:
    // The press and the release each get a frame of their own. Without the release in between, a
    // second call would not be a new key-down.
    void PressBack() {
        engine::Input::PressKey(engine::KeyCode::Escape);
        loop.Step();
        engine::Input::ReleaseKey(engine::KeyCode::Escape);
        loop.Step();
    }

    bool Quits() const { return engine::Application::IsQuitRequested(); }

    // Launched to the login choice, which is then replaced by a page the
    // back key cannot pop.
    void OnAPageThatStays() {
        EarlierRun(false);
        LoadSplashScene();
        // The page stack is empty until the start-up flow has opened the login choice, and there
        // must be a page to replace.
        ASSERT_TRUE(RunUntil([&] { return !TopPage().empty(); }));
        stack()->ReplacePage(engine::Node::Create("Fixed"));
        loop.Step();
    }
};

TEST_F(BackKeyTest, ASecondPressWithinFourSecondsQuits) {
    OnAPageThatStays();

    PressBack();
    EXPECT_THAT(Toasts(), ElementsAre(AGAIN));
    EXPECT_FALSE(Quits());

    // Whole seconds are compared: 2.5 s later is at most 3 s later on that count.
    loop.Step(1, 2.5);
    PressBack();
    EXPECT_TRUE(Quits());
}

TEST_F(BackKeyTest, APressAfterFourSecondsAsksAgain) {
    OnAPageThatStays();

    PressBack();
    // Four full seconds stay four when only whole seconds are compared: from 10.9 to 14.9 is 14 -
    // 10 = 4. That is past the limit, so the second press counts as a first one.
    loop.Step(1, 4.0);
    PressBack();

    EXPECT_THAT(Toasts(), ElementsAre(AGAIN, AGAIN));
    EXPECT_FALSE(Quits());
}

TEST_F(BackKeyTest, TheConsentDialogSwallowsTheKey) {
    LoadSplashScene();
    ASSERT_TRUE(RunUntil([&] { return Shown("Canvas/PrivacyDialog"); }));

    // Two presses, since a single one would at most show the toast: neither the toast nor the quit
    // may get past the dialog.
    PressBack();
    PressBack();

    EXPECT_FALSE(Quits());
    EXPECT_TRUE(Shown("Canvas/PrivacyDialog"));
    EXPECT_THAT(Toasts(), ::testing::IsEmpty());
}

TEST_F(BackKeyTest, ABackablePageIsPoppedThenTheAppQuits) {
    EarlierRun(false);
    LoadSplashScene();
    ASSERT_TRUE(RunUntil([&] { return TopPage() == "WXLoginPage"; }));

    // The first press is spent on the page and must not quit. With the stack empty, the next press
    // does.
    PressBack();
    EXPECT_EQ(TopPage(), "");
    EXPECT_FALSE(Quits());

    PressBack();
    EXPECT_TRUE(Quits());
}

// ---- Entering the start-up scene again ------------------------------------------

struct EntryCase {
    const char* name;
    StartupMode mode;
    bool loggedIn;
    const char* expectedPage;
};

// GoogleTest finds this overload by its argument type and prints the case's name in place of the
// bytes of the struct.
void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.name; }

class EntryModeTest : public testing::StartupFixture, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(EntryModeTest, OpensThePageOfTheMode) {
    const EntryCase& c = GetParam();
    // With the consent already stored, the consent dialog does not stand between the entry and the
    // page under test.
    AppPrefs::PutInt(AppInstance::IS_AGREE_PRIVACY_KEY, 1);
    if (c.loggedIn) {
        LogIn();
    }
    SceneNavigationUtils::LoadStartupScene(c.mode);
    // One frame makes the scene active, so its controller can be reached. The templates must be
    // replaced now, before the next two frames open a page from them.
    loop.Step();
    ASSERT_EQ(ActiveSceneName(), SceneNavigationUtils::SPLASH_SCENE_NAME);
    controller()->loginPageTemplate = testing::PageTemplate<testing::TestLoginPage>("LoginPage");
    controller()->userHomeTemplate = testing::PageTemplate<testing::TestUserHomePage>("UserHome");

    loop.Step(2);

    EXPECT_EQ(TopPage(), c.expectedPage);
    // Coming back to the scene is not a launch, so the launch request must not be sent again.
    EXPECT_TRUE(server->RequestsTo("/talmorith/init").empty()) << "no launch";
}

// The logged-out return from the laboratory is the only case that ends on the login choice; after
// a logout or a logoff the phone login opens directly.
INSTANTIATE_TEST_SUITE_P(
    Cases, EntryModeTest,
    ::testing::Values(EntryCase{"FromLaboratoryLoggedIn", StartupMode::FromLaboratoryScene, true, "UserHome"},
                      EntryCase{"FromLaboratoryLoggedOut", StartupMode::FromLaboratoryScene, false, "WXLoginPage"},
                      EntryCase{"FromLogout", StartupMode::FromLogout, false, "LoginPage"},
                      EntryCase{"FromLogoff", StartupMode::FromLogoff, false, "LoginPage"}),
    [](const auto& info) { return std::string(info.param.name); });

// A plain test on the parameterised fixture: it has no parameter, so GetParam() must not be called
// here.
TEST_F(EntryModeTest, LoggingOutOnTheUserHomeOpensThePhoneLogin) {
    AppPrefs::PutInt(AppInstance::IS_AGREE_PRIVACY_KEY, 1);
    LogIn();
    SceneNavigationUtils::LoadStartupScene(StartupMode::FromLaboratoryScene);
    loop.Step();
    controller()->loginPageTemplate = testing::PageTemplate<testing::TestLoginPage>("LoginPage");
    controller()->userHomeTemplate = testing::PageTemplate<testing::TestUserHomePage>("UserHome");
    loop.Step(2);

    // The user home is the only page opened so far, so it has index 0. Its logout event is raised
    // directly, with no button involved.
    stack()->GetPageAtIndex(0)->GetComponent<testing::TestUserHomePage>()->onLogoutClick.Invoke();
    loop.Step();

    EXPECT_EQ(users.CurrentUser(), nullptr);
    EXPECT_EQ(TopPage(), "LoginPage");
}

}  // namespace
}  // namespace ktplox
