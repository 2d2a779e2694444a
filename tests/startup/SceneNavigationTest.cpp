/*
 * Checks the way into the laboratory scene and the measuring of time spent in the background.
 * Entering needs a logged-in user and that user's specimen list; if the list is missing it is
 * fetched behind a loading overlay, and a failure ends in a toast with no scene change. The tests
 * steer the server's replies and compare the list requests, the overlay counts and the names of
 * the scenes loaded. The second fixture sends pause and focus events by hand and reads the two
 * shared time values.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "StartupFixture.h"
#include "app/foundation/BaseSceneController.h"
#include "app/foundation/ReportManager.h"
#include "app/laboratory/SpecimenManager.h"
#include "app/widgets/IWidgetsPage.h"

namespace ktplox {
namespace {

using ::testing::ElementsAre;

constexpr const char* OTHER_PHONE = "13900000002";
constexpr const char* SPECIMEN_LIST_PATH = "/talmorith/userSpecimenList";

// Counts what scene navigation asks of the page that started it.
class CountingPage : public IWidgetsPage {
public:
    void ShowLoading() override { ++shown; }
    void HideLoading() override { ++hidden; }
    void PushPage(engine::Node*, bool) override {}
    int shown = 0;
    int hidden = 0;
};

class SceneNavigationTest : public testing::StartupFixture {
protected:
    void SetUp() override {
        StartupFixture::SetUp();
        AppPrefs::PutInt(AppInstance::IS_AGREE_PRIVACY_KEY, 1);
        engine::SceneManager::RegisterScene("Elsewhere", [](engine::Scene&) { engine::Node::Create("Here"); });
        engine::SceneManager::LoadScene("Elsewhere");
        // Added after the first load, so Elsewhere is not in the record and loaded holds just what
        // a test itself causes.
        engine::SceneManager::SceneLoaded().Add([this](engine::Scene& scene) { loaded.push_back(scene.name()); });
    }

    // A login whose specimen list did not load.
    std::shared_ptr<UserInfo> LogInWithoutList(const std::string& phone) {
        server->Script(SPECIMEN_LIST_PATH, devserver::Reply::Status(500));
        auto user = LogIn(phone);
        // The scripted failure is meant for the login alone; once it is cleared, the next list
        // request gets the server's normal reply.
        server->ClearScripts();
        return user;
    }

    void Enter() {
        Finish(SceneNavigationUtils::EnterLabSceneAsync(&page));
        // The scene change takes effect in a later frame, so one more step is needed after the
        // task ends.
        loop.Step();
    }

    std::vector<std::string> ListRequestUsers() const {
        std::vector<std::string> ids;
        for (const auto& request : server->RequestsTo(SPECIMEN_LIST_PATH)) {
            ids.push_back(request.JsonBody().value().value("userId", ""));
        }
        return ids;
    }

    CountingPage page;
    std::vector<std::string> loaded;
};

TEST_F(SceneNavigationTest, NobodyLoggedInGetsTheToastAndStays) {
    Enter();

    EXPECT_THAT(Toasts(), ElementsAre("用户未登录，无法继续使用"));
    // The login is checked before the overlay is shown, so there is nothing to hide again.
    EXPECT_EQ(page.shown, 0);
    EXPECT_THAT(loaded, ::testing::IsEmpty());
}

TEST_F(SceneNavigationTest, TheListOfAnotherUserIsReplacedBeforeEntering) {
    // The second user logs in first and gets no list; the first user then logs in and gets one.
    // Switching the current user back leaves the manager holding the list of somebody else, the
    // state this test needs.
    const auto second = LogInWithoutList(OTHER_PHONE);
    const auto first = LogIn();
    ASSERT_TRUE(SpecimenManager::Manager().IsLoadedFor(first->UserId));
    users.SetCurrentUser(second);
    server->ClearRequests();

    Enter();

    EXPECT_THAT(ListRequestUsers(), ElementsAre(second->UserId));
    EXPECT_TRUE(SpecimenManager::Manager().IsLoadedFor(second->UserId));
    EXPECT_THAT(loaded, ElementsAre(SceneNavigationUtils::OBSERVATORY_SCENE_NAME));
    EXPECT_EQ(page.shown, 1);
    EXPECT_EQ(page.hidden, 1);

    server->ClearRequests();
    Enter();

    EXPECT_THAT(ListRequestUsers(), ::testing::IsEmpty()) << "the same user's list is loaded once";
    // The count is still 1 from the first entry: with the list at hand no overlay appears, yet the
    // scene is loaded again, which makes two loads.
    EXPECT_EQ(page.shown, 1);
    EXPECT_EQ(loaded.size(), 2u);
}

TEST_F(SceneNavigationTest, AFailedListHidesTheOverlayAndStays) {
    LogInWithoutList(PHONE);
    // LogInWithoutList has cleared its script, so the failure must be scripted again for the entry
    // itself.
    server->Script(SPECIMEN_LIST_PATH, devserver::Reply::Status(500));

    Enter();

    EXPECT_EQ(page.shown, 1);
    EXPECT_EQ(page.hidden, 1);
    EXPECT_THAT(Toasts(), ElementsAre("加载标本列表失败"));
    EXPECT_THAT(loaded, ::testing::IsEmpty());
}

TEST_F(SceneNavigationTest, ASecondEntryWhileTheFirstLoadsJoinsIt) {
    const auto user = LogInWithoutList(PHONE);
    server->ClearRequests();

    const auto first = SceneNavigationUtils::EnterLabSceneAsync(&page);
    // Started before the first task is finished, so both share one list request and one scene
    // load. The null page shows that a caller without an overlay is accepted.
    const auto second = SceneNavigationUtils::EnterLabSceneAsync(nullptr);
    Finish(first);
    Finish(second);
    // Extra frames give a wrongly queued second scene load time to show up in loaded.
    loop.Step(3);

    EXPECT_THAT(ListRequestUsers(), ElementsAre(user->UserId));
    EXPECT_THAT(loaded, ElementsAre(SceneNavigationUtils::OBSERVATORY_SCENE_NAME));
}

TEST_F(SceneNavigationTest, TheStartupModeOutlivesSceneChanges) {
    SceneNavigationUtils::LoadStartupScene(SceneNavigationUtils::StartupMode::FromLaboratoryScene);
    loop.Step();
    for (int i = 0; i < 3; ++i) {
        engine::SceneManager::LoadScene("Elsewhere");
        // Plain scene loads do not touch the mode, so the value given to LoadStartupScene is still
        // there after three round trips.
        engine::SceneManager::LoadScene(SceneNavigationUtils::SPLASH_SCENE_NAME);
    }

    EXPECT_EQ(SceneNavigationUtils::EnterStartupSceneMode(), SceneNavigationUtils::StartupMode::FromLaboratoryScene);
    EXPECT_EQ(ActiveSceneName(), SceneNavigationUtils::SPLASH_SCENE_NAME);
}

// ---- Background and foreground ------------------------------------------------

class BaseSceneControllerTest : public testing::StartupFixture {
protected:
    void SetUp() override {
        StartupFixture::SetUp();
        engine::Node::Create("Scene")->AddComponent<BaseSceneController>();
        AppInstance::EnterBackgroundTime = 0;
        // A value other than 0 lets the tests tell a reset from no change: a pause must turn the 7
        // into 0, and a focus without a pause must leave it at 7.
        ReportManager::Manager().backgroundTime = 7;
    }
    // Both values outlive the scene, so they are put back to 0 for the tests that follow.
    void TearDown() override {
        AppInstance::EnterBackgroundTime = 0;
        ReportManager::Manager().backgroundTime = 0;
        StartupFixture::TearDown();
    }
};

TEST_F(BaseSceneControllerTest, TheTimeInTheBackgroundIsMeasuredFromPauseToFocus) {
    engine::Application::PauseChanged().Invoke(true);
    EXPECT_EQ(ReportManager::Manager().backgroundTime, 0);
    EXPECT_EQ(AppInstance::EnterBackgroundTime, AppInstance::CurrentTimestamp());

    loop.Step(1, 42.0);
    // Losing focus must not end the measurement. Regaining it does: 42 seconds have passed on the
    // test clock since the pause, so 42 is stored and the start time returns to 0, which means
    // that no pause is open.
    engine::Application::FocusChanged().Invoke(false);
    engine::Application::FocusChanged().Invoke(true);

    EXPECT_EQ(ReportManager::Manager().backgroundTime, 42);
    EXPECT_EQ(AppInstance::EnterBackgroundTime, 0);
}

TEST_F(BaseSceneControllerTest, FocusWithoutAPauseChangesNothing) {
    engine::Application::PauseChanged().Invoke(false);
    engine::Application::FocusChanged().Invoke(true);

    EXPECT_EQ(ReportManager::Manager().backgroundTime, 7);
    EXPECT_EQ(AppInstance::EnterBackgroundTime, 0);
}

}  // namespace
}  // namespace ktplox
