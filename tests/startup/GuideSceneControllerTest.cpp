#include "app/startup/GuideSceneController.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/account/UserInfo.h"
#include "app/account/UserManager.h"
#include "app/scenes/AppScenes.h"
#include "app/scenes/UIBuild.h"
#include "app/startup/GuideSceneDataManager.h"
#include "CampaignFixture.h"
#include "engine/core/Prefab.h"
#include "engine/core/Screen.h"
#include "engine/net/HttpClient.h"

namespace ktplox {
namespace {

using Result = std::pair<std::string, std::string>;
using Results = std::vector<Result>;
using ::testing::UnorderedElementsAre;
using devserver::CampaignOptions;
using devserver::Reply;

// The campaign page on the manual clock against the stand-in's campaign.
class GuideSceneControllerTest : public testing::CampaignFixture {
protected:
    void TearDown() override {
        // Reports and monitor calls still in flight land before the server stops.
        Settle();
        if (canvas) {
            engine::Destroy(canvas.Get());
            loop.Step();
        }
        CampaignFixture::TearDown();
    }

    void LoadCampaign(CampaignOptions::Material material, int count = 3) {
        devserver::ServerOptions options;
        options.campaign.material = material;
        options.campaign.count = count;
        StartCampaignServer(std::move(options));
    }

    // Fetches the campaign, then opens the page on it; the page starts in the next frame.
    void OpenPage() {
        manager.LoadAsync();
        ASSERT_TRUE(loop.RunUntil([&] { return manager.RequestDataComplete(); }, ANSWER_WAIT, 0.0));
        ASSERT_NE(manager.GuideSceneData(), nullptr);
        canvas = scenes::AddRootCanvas("Canvas");
        engine::Node* node = engine::Instantiate(scenes::GuideScenePageTemplate(), canvas.Get());
        page = node->GetComponent<GuideSceneController>();
        page->SceneData = manager.GuideSceneData();
        page->onSceneComplete.Add([this] { ++completions; });
        loop.Step(1, 0.0);
        // A second "view" started before the first one is done would go out as well.
        MonitorEvents(1);
        Settle();
    }

    // Frames without time for the replies on their way.
    void Settle() { loop.RunUntil([] { return false; }, std::chrono::milliseconds(300), 0.0); }

    void Tap() {
        engine::ui::PointerEventData data;
        page->OnPointerDown(data);
        page->OnPointerUp(data);
    }

    // The funnel reports of the campaign material so far (they may land in any order).
    Results MaterialReports(std::size_t count) {
        loop.RunUntil([&] { return FunnelResults("1037").size() >= count; }, ANSWER_WAIT, 0.0);
        return FunnelResults("1037");
    }

    std::vector<std::string> MonitorEvents(std::size_t count) {
        loop.RunUntil([&] { return server->RequestsTo(devserver::CAMPAIGN_MONITOR_PATH).size() >= count; },
                      ANSWER_WAIT, 0.0);
        std::vector<std::string> events;
        for (const auto& request : server->RequestsTo(devserver::CAMPAIGN_MONITOR_PATH)) {
            events.push_back(request.QueryValue("event").value_or("?"));
        }
        return events;
    }

    // Frames without time until every request under way has been answered
    // and its answer handled.
    void AwaitReplies() {
        loop.RunUntil([] { return engine::net::HttpClient::TransfersInFlight() == 0; }, ANSWER_WAIT, 0.0);
        loop.Step(1, 0.0);
    }

    // Frames of a tenth of a second for the given time.
    void Run(double seconds) { loop.Step(static_cast<int>(seconds * 10 + 0.5), 0.1); }

    bool PlayUntilComplete() {
        return loop.RunUntil([&] { return completions > 0; }, ANSWER_WAIT, 0.1);
    }

    GuideSceneDataManager manager;
    engine::Ref<engine::Node> canvas;
    engine::Ref<GuideSceneController> page;
    int completions = 0;
};

TEST_F(GuideSceneControllerTest, PicturesAdvanceByTapAndTheLastOneByItself) {
    LoadCampaign(CampaignOptions::Material::Pictures);
    OpenPage();

    EXPECT_EQ(MaterialReports(1), (Results{{"1", "1"}}));
    EXPECT_EQ(MonitorEvents(1), std::vector<std::string>{"view"});
    // Only the last picture moves on by itself.
    Run(4);
    EXPECT_EQ(MaterialReports(1).size(), 1u);

    Tap();
    EXPECT_THAT(MaterialReports(3), UnorderedElementsAre(Result{"1", "1"}, Result{"3", ""}, Result{"1", "2"}));
    Tap();
    EXPECT_THAT(MaterialReports(5), UnorderedElementsAre(Result{"1", "1"}, Result{"3", ""}, Result{"1", "2"},
                                                         Result{"3", ""}, Result{"1", "3"}));
    Run(2.9);
    EXPECT_EQ(completions, 0);
    Run(0.2);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(MonitorEvents(2), (std::vector<std::string>{"view", "click"}));
}

TEST_F(GuideSceneControllerTest, ATapDuringTheLastWaitCompletesAtOnceAndEndsTheWait) {
    LoadCampaign(CampaignOptions::Material::Pictures, 1);
    OpenPage();
    Run(1);

    Tap();
    EXPECT_EQ(completions, 1);
    // A "click" counts as sent once its request has completed.
    EXPECT_EQ(MonitorEvents(2), (std::vector<std::string>{"view", "click"}));
    AwaitReplies();
    Run(4);
    EXPECT_EQ(completions, 1);
    // Done once already: a second completion sends no second "click".
    Tap();
    EXPECT_EQ(completions, 2);
    Run(1);
    EXPECT_EQ(MonitorEvents(2), (std::vector<std::string>{"view", "click"}));
}

TEST_F(GuideSceneControllerTest, ThePageMayBeDestroyedByItsHandOver) {
    LoadCampaign(CampaignOptions::Material::Pictures, 1);
    OpenPage();
    page->onSceneComplete.Add([this] { engine::Destroy(&page->node()); });

    Tap();
    loop.Step(1, 0.0);

    EXPECT_FALSE(page);
    EXPECT_EQ(MonitorEvents(2), (std::vector<std::string>{"view", "click"}));
}

TEST_F(GuideSceneControllerTest, EveryVideoMovesOnAtItsEndAndAFailingOneIsSkipped) {
    LoadCampaign(CampaignOptions::Material::Videos);
    // No container format opens a block of zero bytes.
    server->Script("/campaign/video-2.mp4", Reply::Raw(std::string(4096, '\0')));
    OpenPage();
    ASSERT_TRUE(loop.RunUntil([&] { return manager.GuideSceneData()->MaterialCount() == 3; }, ANSWER_WAIT, 0.0));

    ASSERT_TRUE(PlayUntilComplete()) << LoggedText();

    // The first plays, the second fails and is skipped, the third plays and
    // the sequence completes after it.
    EXPECT_NE(LoggedText().find("play video 1 fail: "), std::string::npos);
    EXPECT_EQ(LoggedText().find("play video 0 fail: "), std::string::npos);
    EXPECT_EQ(LoggedText().find("play video 2 fail: "), std::string::npos);
    EXPECT_EQ(MonitorEvents(2), (std::vector<std::string>{"view", "click"}));
}

TEST_F(GuideSceneControllerTest, TheLastVideoCompletesThreeSecondsAfterItsEnd) {
    LoadCampaign(CampaignOptions::Material::Videos, 1);
    OpenPage();
    engine::VideoPlayer* player = page->videoPlayer.Get();
    ASSERT_TRUE(loop.RunUntil([&] { return player->isPlaying(); }, ANSWER_WAIT, 0.0));
    EXPECT_FALSE(player->GetDirectAudioMute(0));
    EXPECT_TRUE(page->muteButton->node().activeSelf());
    EXPECT_FALSE(page->unmuteButton->node().activeSelf());

    bool ended = false;
    player->loopPointReached.Add([&] { ended = true; });
    ASSERT_TRUE(loop.RunUntil([&] { return ended; }, ANSWER_WAIT, 0.1));
    Run(2.8);
    EXPECT_EQ(completions, 0);
    Run(0.3);
    EXPECT_EQ(completions, 1);
}

TEST_F(GuideSceneControllerTest, APageShownAgainWhileSomebodyIsLoggedInHandsOverAtOnce) {
    LoadCampaign(CampaignOptions::Material::Pictures, 1);
    OpenPage();
    page->node().SetActive(false);
    const JSON user = {{"userInfo", {{"userId", "u1"}, {"name", "小明"}}},
                      {"accessToken", "a"}, {"accessExpireTime", 1}, {"refreshToken", "r"}, {"refreshExpireTime", 1}};
    UserManager::Manager().SetCurrentUser(std::make_shared<UserInfo>(user));

    page->node().SetActive(true);

    EXPECT_EQ(completions, 1);
    UserManager::Manager().SetCurrentUser(nullptr);
}

}  // namespace
}  // namespace ktplox
