/*
 * Runs GuideSceneDataManager against a local campaign server and checks what it downloads, keeps
 * and reports. A fixture test starts the server, scripts unusual replies by path, and then loads,
 * stepping the loop until the manager calls the request complete. It then compares three views of
 * the outcome: the manager's data, the requests the server recorded and the funnel results.
 * Reports travel over the network as well, so they have to be awaited before they are compared.
 * The placeholder test at the end needs no server and works on a campaign built by hand.
 */
#include "app/startup/GuideSceneDataManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/foundation/AppInstance.h"
#include "CampaignFixture.h"

namespace ktplox {
namespace {

using Manager = GuideSceneDataManager;
using Results = std::vector<std::pair<std::string, std::string>>;
using devserver::CampaignOptions;
using devserver::Reply;

constexpr const char* CAMPAIGN_PATH = "/talmorith/vimbo";

class GuideSceneDataManagerTest : public testing::CampaignFixture {
protected:
    // Requests the campaign and waits until the request is over.
    void Load() {
        manager.LoadAsync();
        // Frames of 0.0 seconds leave the loop's clock standing while real time passes for the
        // network. A timeout ends only this helper, so the calling test runs on and has to check
        // the data itself.
        ASSERT_TRUE(loop.RunUntil([&] { return manager.RequestDataComplete(); }, ANSWER_WAIT, 0.0));
    }

    // Waits for the funnel reports of an action, then a moment for any more.
    Results Reports(const std::string& action, std::size_t count) {
        // The count is a lower bound. The extra 200 ms catches surplus reports, so a call with
        // count 0 still waits that long before an empty result shows that nothing was sent.
        loop.RunUntil([&] { return FunnelResults(action).size() >= count; }, ANSWER_WAIT, 0.0);
        loop.RunUntil([] { return false; }, std::chrono::milliseconds(200), 0.0);
        return FunnelResults(action);
    }

    static devserver::ServerOptions Campaign(CampaignOptions::Material material, int count = 3) {
        devserver::ServerOptions options;
        options.campaign.material = material;
        options.campaign.count = count;
        return options;
    }

    // Scripted answers need absolute addresses, so this is called only after StartCampaignServer,
    // when the server's base address is known.
    std::string Url(const std::string& path) const { return server->BaseUrl() + path; }

    Manager manager;
};

TEST_F(GuideSceneDataManagerTest, PicturesAreAllFetchedBeforeTheCampaignIsShowable) {
    StartCampaignServer(Campaign(CampaignOptions::Material::Pictures));
    Load();

    const auto& data = manager.GuideSceneData();
    ASSERT_NE(data, nullptr);
    EXPECT_FALSE(data->IsVideo());
    ASSERT_EQ(data->MaterialCount(), 3);
    EXPECT_TRUE(manager.Showable());
    EXPECT_EQ(manager.SceneDataId(), "dev-campaign");
    EXPECT_GT(manager.StartLoadTime(), 0);
    for (int index = 0; index < 3; ++index) {
        // -2 is neither a valid index nor the -1 given for a miss, so the check below proves that
        // the call wrote the value.
        std::int32_t materialIndex = -2;
        EXPECT_NE(data->GetImageAtIndex(index, materialIndex), nullptr);
        EXPECT_EQ(materialIndex, index);
    }
    std::int32_t materialIndex = 0;
    // With three pictures the valid indices are 0 to 2. Index 3 yields null and overwrites the 0
    // from above with -1.
    EXPECT_EQ(data->GetImageAtIndex(3, materialIndex), nullptr);
    EXPECT_EQ(materialIndex, -1);
    EXPECT_EQ(data->GetVideoPathAtIndex(-1, materialIndex), std::nullopt);
    EXPECT_EQ(materialIndex, -1);

    const auto requests = server->RequestsTo(CAMPAIGN_PATH);
    ASSERT_EQ(requests.size(), 1u);
    // ordered_json keeps the members as they were sent, so the comparison below fixes their order
    // as well as their names.
    const nlohmann::ordered_json body = *requests.front().JsonBody();
    std::vector<std::string> fields;
    for (const auto& member : body.items()) {
        fields.push_back(member.key());
    }
    EXPECT_EQ(fields, (std::vector<std::string>{"cid", "client", "devId", "ver"}));
    // The request reports success, while fetching pictures without a failure sends no material
    // report.
    EXPECT_EQ(Reports("2001", 1), (Results{{"1", ""}}));
    EXPECT_TRUE(Reports("1037", 0).empty());
}

TEST_F(GuideSceneDataManagerTest, OneFailedPictureDropsTheCampaignAndTheRestIsNotFetched) {
    StartCampaignServer(Campaign(CampaignOptions::Material::Pictures));
    // Pictures are fetched one after the other: the first arrives, the second fails, and the third
    // is never requested. The report then reads result 2 for material 2, counted from one.
    server->Script("/campaign/picture-2.png", Reply::Status(404));
    Load();

    EXPECT_EQ(manager.GuideSceneData(), nullptr);
    EXPECT_FALSE(manager.Showable());
    // The id outlives the dropped campaign. The request report below is a success too, because the
    // answer itself was good and only a material failed.
    EXPECT_EQ(manager.SceneDataId(), "dev-campaign");
    EXPECT_TRUE(server->RequestsTo("/campaign/picture-3.png").empty());
    EXPECT_NE(LoggedText().find("Download vimbo image failed"), std::string::npos);
    EXPECT_EQ(Reports("1037", 1), (Results{{"2", "2"}}));
    EXPECT_EQ(Reports("2001", 1), (Results{{"1", ""}}));
}

TEST_F(GuideSceneDataManagerTest, AFailedFirstVideoIsSkippedAndTheRestArriveBehindTheAnswer) {
    StartCampaignServer(Campaign(CampaignOptions::Material::Videos));
    server->Script("/campaign/video-1.mp4", Reply::Status(404));
    // The delay keeps the third video out until after Load returns, which is what makes the count
    // of 1 below hold.
    server->Script("/campaign/video-3.mp4", Reply::Raw("late video bytes").WithDelay(std::chrono::milliseconds(300)));
    Load();

    // The same object grows as later videos arrive, so this pointer sees the count go from 1 to 2
    // without asking the manager again.
    const std::shared_ptr<Manager::SceneData> data = manager.GuideSceneData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->IsVideo());
    ASSERT_EQ(data->MaterialCount(), 1);
    std::int32_t materialIndex = -2;
    const auto path = data->GetVideoPathAtIndex(0, materialIndex);
    // The position among the fetched videos differs from the position in the campaign: with video
    // 1 skipped, slot 0 holds video 2, whose material index is 1. The failure report counts from
    // one and so names video 1 as "1".
    EXPECT_EQ(materialIndex, 1);
    ASSERT_TRUE(path.has_value());
    EXPECT_TRUE(std::filesystem::is_regular_file(*path));
    EXPECT_TRUE(manager.Showable());

    ASSERT_TRUE(loop.RunUntil([&] { return data->MaterialCount() == 2; }, ANSWER_WAIT, 0.0));
    EXPECT_FALSE(data->GetVideoPathAtIndex(1, materialIndex)->empty());
    EXPECT_EQ(materialIndex, 2);
    EXPECT_EQ(Reports("1037", 1), (Results{{"2", "1"}}));
    EXPECT_EQ(Reports("2001", 1), (Results{{"1", ""}}));
}

TEST_F(GuideSceneDataManagerTest, VideosStillArrivingKeepTheirCampaignAlive) {
    StartCampaignServer(Campaign(CampaignOptions::Material::Videos));
    // The first video is enough to complete the request, so the manager goes out of scope while
    // the second is still on its way.
    server->Script("/campaign/video-2.mp4", Reply::Raw("late video bytes").WithDelay(std::chrono::milliseconds(300)));
    // A weak pointer watches the campaign's lifetime without prolonging it.
    std::weak_ptr<Manager::SceneData> campaign;
    {
        Manager own;
        own.LoadAsync();
        ASSERT_TRUE(loop.RunUntil([&] { return own.RequestDataComplete(); }, ANSWER_WAIT, 0.0));
        campaign = own.GuideSceneData();
        ASSERT_FALSE(campaign.expired());
    }
    // Nobody but the downloads behind the answer holds the campaign now.
    ASSERT_FALSE(campaign.expired());
    // The campaign goes once the last download ends. Video 3 is requested after the manager is
    // gone, which shows that the sequence does not depend on it.
    ASSERT_TRUE(loop.RunUntil([&] { return campaign.expired(); }, ANSWER_WAIT, 0.0));
    EXPECT_EQ(server->RequestsTo("/campaign/video-3.mp4").size(), 1u);
    // The result is not needed; the call lets the request report land before the test ends.
    Reports("2001", 1);
}

// Answers scripted for "/vimbo": what becomes of the campaign and of its
// request report.
struct AnswerCase {
    const char* name;
    nlohmann::ordered_json data;
    bool campaign;
    bool showable;
    bool requestSucceeds;
};

class CampaignAnswerTest : public GuideSceneDataManagerTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(CampaignAnswerTest, DecidesTheCampaign) {
    StartCampaignServer();
    nlohmann::ordered_json data = GetParam().data;
    // The table is built before a server exists and holds bare paths, which are made absolute
    // here. Null lists and null elements stay as they are, so that they reach the manager in that
    // form.
    for (auto& list : {"imgList", "videoList"}) {
        if (data.contains(list) && data[list].is_array()) {
            for (auto& address : data[list]) {
                if (address.is_string()) {
                    address = Url(address.get<std::string>());
                }
            }
        }
    }
    server->Script(CAMPAIGN_PATH, Reply::Success(data));
    Load();

    EXPECT_EQ(manager.GuideSceneData() != nullptr, GetParam().campaign);
    EXPECT_EQ(manager.Showable(), GetParam().showable);
    const Results requestReports = Reports("2001", 1);
    ASSERT_EQ(requestReports.size(), 1u);
    EXPECT_EQ(requestReports.front().first == "1", GetParam().requestSucceeds);
}

const auto MONITOR = "https://m.test/t?e=__event__";

// The three flags are campaign, showable and requestSucceeds. Type "empty" with a picture keeps a
// campaign that is not showable, while a missing monitorUrl or a null list fails the request
// itself. A null element is merely left out, so one picture of two entries remains.
INSTANTIATE_TEST_SUITE_P(
    Answers, CampaignAnswerTest,
    ::testing::Values(
        AnswerCase{"EmptyTypeWithPictures",
                   {{"id", "c1"}, {"monitorUrl", MONITOR}, {"type", "empty"}, {"imgList", {"/campaign/picture-1.png"}}},
                   true, false, true},
        AnswerCase{"EmptyTypeWithoutMaterial", {{"id", "c1"}, {"monitorUrl", MONITOR}, {"type", "empty"}}, false, false,
                   true},
        AnswerCase{"WithoutMonitorUrl", {{"id", "c1"}, {"imgList", {"/campaign/picture-1.png"}}}, false, false, false},
        AnswerCase{"NullPictureList", {{"id", "c1"}, {"monitorUrl", MONITOR}, {"imgList", nullptr}}, false, false,
                   false},
        AnswerCase{"NullElementsLeftOut",
                   {{"monitorUrl", MONITOR}, {"imgList", {nullptr, "/campaign/picture-1.png"}}}, true, true, true},
        AnswerCase{"BothListsPlayTheVideos",
                   {{"monitorUrl", MONITOR},
                    {"imgList", {"/campaign/picture-1.png"}},
                    {"videoList", {"/campaign/video-1.mp4"}}},
                   true, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GuideSceneDataManagerTest, BothListsFetchOnlyTheVideos) {
    StartCampaignServer();
    server->Script(CAMPAIGN_PATH, Reply::Success({{"monitorUrl", MONITOR},
                                                  {"imgList", {Url("/campaign/picture-1.png")}},
                                                  {"videoList", {Url("/campaign/video-1.mp4")}}}));
    Load();
    ASSERT_NE(manager.GuideSceneData(), nullptr);
    EXPECT_TRUE(manager.GuideSceneData()->IsVideo());
    EXPECT_TRUE(server->RequestsTo("/campaign/picture-1.png").empty());
    Reports("2001", 1);
}

TEST_F(GuideSceneDataManagerTest, MaterialsOutsideTheWebAreNeverFetched) {
    StartCampaignServer();
    server->Script(CAMPAIGN_PATH, Reply::Success({{"monitorUrl", MONITOR},
                                                  {"imgList", {"file:///etc/passwd", Url("/campaign/picture-1.png")}}}));
    Load();
    EXPECT_EQ(manager.GuideSceneData(), nullptr);
    // The file address counts as a failed first material, hence result 2 for material 1. As with a
    // failed download, the pictures after it are not fetched.
    EXPECT_EQ(Reports("1037", 1), (Results{{"2", "1"}}));
    EXPECT_TRUE(server->RequestsTo("/campaign/picture-1.png").empty());
    Reports("2001", 1);
}

TEST_F(GuideSceneDataManagerTest, OnlyTheFirstLoadOfAProcessAsks) {
    StartCampaignServer();
    server->Script(CAMPAIGN_PATH, Reply::Status(500));
    Load();
    EXPECT_EQ(manager.GuideSceneData(), nullptr);
    const Results requestReports = Reports("2001", 1);
    ASSERT_EQ(requestReports.size(), 1u);
    EXPECT_EQ(requestReports.front().first, "0");

    // From here the server would answer normally, so a second request would bring a campaign. The
    // count staying at 1 shows that a failed load is not repeated either.
    server->ClearScripts();
    manager.LoadAsync();
    loop.RunUntil([] { return false; }, std::chrono::milliseconds(200), 0.0);
    EXPECT_EQ(server->RequestsTo(CAMPAIGN_PATH).size(), 1u);
    EXPECT_EQ(manager.GuideSceneData(), nullptr);
}

TEST_F(GuideSceneDataManagerTest, FunnelReportsCarryTheCampaignOfTheProcess) {
    StartCampaignServer();
    // Loads through the process-wide instance instead of the fixture's, and expects the latest
    // funnel request to carry that campaign's id in r100.
    Manager& process = Manager::Manager();
    process.LoadAsync();
    ASSERT_TRUE(loop.RunUntil([&] { return process.RequestDataComplete(); }, ANSWER_WAIT, 0.0));
    Reports("2001", 1);
    const auto reports = server->RequestsTo(FUNNEL_PATH);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().QueryValue("r100"), "dev-campaign");
}

TEST(GuideSceneMonitorTest, PlaceholdersAreReplacedEverywhereAndEncoded) {
    AppInstance::SetChannelId("10&x=1");
    AppInstance::SetClock([] { return std::int64_t{1700000000123}; });
    const GuideSceneDataManager::SceneData data(
        {{"id", "a b&c"}, {"monitorUrl", "https://m.test/t?c=__cid__&e=__event__&c2=__cid__&i=__id__&t=__cts__&r=__reqid__"}});
    // __cid__ occurs twice and is replaced in both places. Values are encoded on the way in:
    // "10&x=1" becomes "10%26x%3d1", and "a b&c" becomes "a+b%26c", so they cannot add parameters
    // of their own.
    EXPECT_EQ(data.MonitorAddress("view", "0123abcd"),
              "https://m.test/t?c=10%26x%3d1&e=view&c2=10%26x%3d1&i=a+b%26c&t=1700000000123&r=0123abcd");
    // Clock and channel belong to the process and would otherwise carry over into later tests.
    AppInstance::SetClock({});
    AppInstance::SetChannelId("");
}

}  // namespace
}  // namespace ktplox
