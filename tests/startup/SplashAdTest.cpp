/*
 * Checks splash ads in three stages: turning one JSON object into an SSPAd, asking the exchange
 * for a list of them, and showing a picture or video until it completes. The request tests start a
 * campaign server, point the exchange setting at it and let scriptedHost supply the request body.
 * The view tests build the view inactive, fill in its inputs, then activate it and step a manual
 * loop, so the countdown is measured in frames while downloads and video preparation take real
 * time.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/foundation/DataRequestException.h"
#include "app/startup/SSPAd.h"
#include "app/startup/SSPAdResponse.h"
#include "app/startup/SplashAdController.h"
#include "app/startup/SplashAdView.h"
#include "devserver/VideoClip.h"
#include "engine/io/Settings.h"
#include "engine/ui/RawImage.h"
#include "CampaignFixture.h"

namespace ktplox {
namespace {

using devserver::Reply;

// How one ad object of the answer is read; none when it is dropped.
struct AdCase {
    // Becomes the last part of the test's name, so it must be unique within the table and hold
    // only letters and digits.
    const char* name;
    JSON object;
    std::optional<SSPAd::OpenType> openType;
    const char* link = "";
    bool video = false;
    std::int32_t duration = 0;
};

class SSPAdParseTest : public ::testing::TestWithParam<AdCase> {};

TEST_P(SSPAdParseTest, ReadsTheAd) {
    const AdCase& ad = GetParam();
    // A case without an open type expects the constructor to throw, and its remaining fields are
    // not looked at.
    if (!ad.openType) {
        EXPECT_ANY_THROW(SSPAd{ad.object});
        return;
    }
    const SSPAd parsed(ad.object);
    EXPECT_EQ(parsed.adId, "ad-1");
    EXPECT_EQ(parsed.openType, *ad.openType);
    EXPECT_EQ(parsed.link, ad.link);
    EXPECT_EQ(parsed.isVideoMaterial, ad.video);
    // Read from the case's own JSON, so a case that is expected to parse must carry
    // material.matUrl.
    EXPECT_EQ(parsed.materialURL, ad.object["material"]["matUrl"].get<std::string>());
    EXPECT_EQ(parsed.videoDuration, ad.duration);
}

// Merges the link fields into an object that already has its adId. A null material leaves the key
// out altogether: Ad(WEB, nullptr) has adId, deepLink and targetUrl but no "material".
JSON Ad(JSON links, JSON material) {
    JSON ad = {{"adId", "ad-1"}};
    ad.update(links);
    if (!material.is_null()) {
        ad["material"] = std::move(material);
    }
    return ad;
}

// The deep link is present but empty, so these ads must fall back to targetUrl and open as
// InnerWeb.
const JSON WEB = {{"deepLink", ""}, {"targetUrl", "https://ad.test/landing"}};

// An explicit matType decides between picture and video: 2 keeps a.mp4 a picture, 1 makes the
// extensionless address a video. Without it the path's ending decides, with the query ignored and
// case respected: a.mp4?sig=1.png is a video, while a.png?f=b.mp4 and a.MP4 are pictures.
INSTANTIATE_TEST_SUITE_P(
    Ads, SSPAdParseTest,
    ::testing::Values(
        AdCase{"EmptyDeepLinkOpensTheTarget", Ad(WEB, {{"matUrl", "https://ad.test/a.png"}}), SSPAd::OpenType::InnerWeb,
               "https://ad.test/landing"},
        AdCase{"DeepLinkWins",
               Ad({{"deepLink", "app://open"}, {"targetUrl", "https://ad.test/landing"}}, {{"matUrl", "https://ad.test/a.png"}}),
               SSPAd::OpenType::DeepLink, "app://open"},
        AdCase{"DeepLinkWithoutTarget", Ad({{"deepLink", "app://open"}}, {{"matUrl", "https://ad.test/a.png"}}),
               SSPAd::OpenType::DeepLink, "app://open"},
        AdCase{"PictureTypeOverMp4Address", Ad(WEB, {{"matType", 2}, {"matUrl", "https://ad.test/a.mp4"}}),
               SSPAd::OpenType::InnerWeb, "https://ad.test/landing", false},
        AdCase{"VideoType", Ad(WEB, {{"matType", 1}, {"matUrl", "https://ad.test/a"}, {"duration", 15}}),
               SSPAd::OpenType::InnerWeb, "https://ad.test/landing", true, 15},
        AdCase{"Mp4PathWithQuery", Ad(WEB, {{"matUrl", "https://ad.test/a.mp4?sig=1.png"}}), SSPAd::OpenType::InnerWeb,
               "https://ad.test/landing", true},
        AdCase{"Mp4OnlyInTheQuery", Ad(WEB, {{"matUrl", "https://ad.test/a.png?f=b.mp4"}}), SSPAd::OpenType::InnerWeb,
               "https://ad.test/landing", false},
        AdCase{"UpperCaseMp4IsAPicture", Ad(WEB, {{"matUrl", "https://ad.test/a.MP4"}}), SSPAd::OpenType::InnerWeb,
               "https://ad.test/landing", false},
        AdCase{"WithoutAdId", [] {
                   // Ad() puts in an adId itself, so the key has to be removed afterwards.
                   JSON ad = Ad(WEB, {{"matUrl", "https://ad.test/a.png"}});
                   ad.erase("adId");
                   return ad;
               }(), std::nullopt},
        AdCase{"WithoutAnyLink", Ad({{"deepLink", ""}}, {{"matUrl", "https://ad.test/a.png"}}), std::nullopt},
        AdCase{"WithoutMaterial", Ad(WEB, nullptr), std::nullopt},
        AdCase{"WithoutMaterialAddress", Ad(WEB, {{"matType", 2}}), std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

class SplashAdRequestTest : public testing::CampaignFixture {
protected:
    void SetUp() override {
        CampaignFixture::SetUp();
        // Token and request body are both needed before anything is sent; the tests blank one at a
        // time to see the request held back.
        engine::Settings::Set("ssp_access_token", "0123456789abcdef0123456789abcdef");
        scriptedHost->SetText("createSSPRequestJSON", R"({"app":"tovu-kp","slot":"7692"})");
    }
    // Settings are reached through static calls and outlive the fixture object, so both keys are
    // removed lest a later test find an exchange configured.
    void TearDown() override {
        CampaignFixture::TearDown();
        engine::Settings::Unset("ssp_access_token");
        engine::Settings::Unset(SSPAdResponse::SSP_HOST_SETTING);
    }
    // Must run before a test touches server. The exchange address can only be set once the server
    // is up, because BaseUrl() comes from the running server.
    void StartExchange(devserver::AdOptions::Material material) {
        devserver::ServerOptions options;
        options.ads.material = material;
        StartCampaignServer(options);
        engine::Settings::Set(SSPAdResponse::SSP_HOST_SETTING, server->BaseUrl());
    }
};

TEST_F(SplashAdRequestTest, PostsTheHostsBodyAndReadsTheAds) {
    StartExchange(devserver::AdOptions::Material::Video);
    const std::vector<SSPAd> ads = Value(SSPAdResponse::RequestAdsAsync());
    ASSERT_EQ(ads.size(), 1u);
    EXPECT_TRUE(ads.front().isVideoMaterial);
    EXPECT_EQ(ads.front().materialURL, server->BaseUrl() + "/ad/video.mp4");

    const auto requests = server->RequestsTo("/ktssp/dspAd");
    ASSERT_EQ(requests.size(), 1u);
    // The text from the host has to arrive byte for byte, not parsed and written out again with
    // other spacing or key order.
    EXPECT_EQ(requests.front().body, R"({"app":"tovu-kp","slot":"7692"})");
    const auto asked = scriptedHost->CallsTo("createSSPRequestJSON");
    ASSERT_EQ(asked.size(), 1u);
    // The host is asked once, with the token from the settings as the middle argument.
    EXPECT_EQ(asked.front().args, (std::vector<std::string>{"tovu-kp", "0123456789abcdef0123456789abcdef", "7692"}));
}

TEST_F(SplashAdRequestTest, BadElementsAreDroppedAndTheOthersKeepTheirOrder) {
    StartExchange(devserver::AdOptions::Material::None);
    // The scripted answer holds three ads, the second without material. One unreadable element
    // must cost only itself: addresses 1 and 3 remain, in that order, and the loss shows up in the
    // log.
    server->Script("/ktssp/dspAd", Reply::Success(JSON::array({
                                       Ad(WEB, {{"matUrl", "https://ad.test/1.png"}}),
                                       Ad(WEB, nullptr),
                                       Ad(WEB, {{"matUrl", "https://ad.test/3.mp4"}}),
                                   })));
    const std::vector<SSPAd> ads = Value(SSPAdResponse::RequestAdsAsync());
    ASSERT_EQ(ads.size(), 2u);
    EXPECT_EQ(ads[0].materialURL, "https://ad.test/1.png");
    EXPECT_EQ(ads[1].materialURL, "https://ad.test/3.mp4");
    EXPECT_NE(LoggedText().find("parse sspad fail: "), std::string::npos);
}

// Unlike a missing configuration, which gives an empty list, a refused request or an unusable body
// reaches the caller as an exception.
TEST_F(SplashAdRequestTest, FailuresAreLoggedAndPassedOn) {
    StartExchange(devserver::AdOptions::Material::Picture);
    server->Script("/ktssp/dspAd", Reply::Api(5000, "no"));
    EXPECT_NE(Failure(SSPAdResponse::RequestAdsAsync()), nullptr);
    EXPECT_NE(LoggedText().find("request ads fail: "), std::string::npos);

    // The exception type tells this case from the API error above: here the host's own body is not
    // JSON.
    scriptedHost->SetText("createSSPRequestJSON", "not json");
    std::exception_ptr failure = Failure(SSPAdResponse::RequestAdsAsync());
    EXPECT_THROW(std::rethrow_exception(failure), DataRequestInvalidJSONException);
}

TEST_F(SplashAdRequestTest, NothingIsRequestedWithoutBodyTokenOrExchange) {
    StartExchange(devserver::AdOptions::Material::Picture);
    scriptedHost->SetText("createSSPRequestJSON", "");
    EXPECT_TRUE(Value(SSPAdResponse::RequestAdsAsync()).empty());

    // The body is usable again, so the empty token is the only thing left to stop the request.
    scriptedHost->SetText("createSSPRequestJSON", R"({"app":"tovu-kp"})");
    engine::Settings::Set("ssp_access_token", "");
    EXPECT_TRUE(Value(SSPAdResponse::RequestAdsAsync()).empty());
    // Asked a second time to show that the log message is not repeated. The search from told + 1
    // starts just past the first hit and would find another.
    EXPECT_TRUE(Value(SSPAdResponse::RequestAdsAsync()).empty());
    const std::string log = LoggedText();
    const std::size_t told = log.find("splash ads not configured");
    ASSERT_NE(told, std::string::npos);
    EXPECT_EQ(log.find("splash ads not configured", told + 1), std::string::npos);

    // With the token back, only the exchange address differs from a working set-up. The result is
    // still an empty list rather than a failure, and the server has seen no ad request from any of
    // the four calls.
    engine::Settings::Set("ssp_access_token", "0123456789abcdef0123456789abcdef");
    engine::Settings::Set(SSPAdResponse::SSP_HOST_SETTING, "http://ads.example.test");
    EXPECT_TRUE(Value(SSPAdResponse::RequestAdsAsync()).empty());
    EXPECT_TRUE(server->RequestsTo("/ktssp/dspAd").empty());
}

// Collects what the view reports through onComplete: true when it was skipped, false when the
// countdown ran out or the video did not play. Tests compare the whole list, so a second
// completion fails them too.
class SplashAdViewTest : public testing::CampaignFixture {
protected:
    void SetUp() override {
        CampaignFixture::SetUp();
        view = BuildSplashAdView(*engine::Node::Create("Canvas"));
        view->onComplete = [this](bool skip) { completions.push_back(skip); };
        // Not started until the inputs are set, as whoever shows the view does.
        view->node().SetActive(false);
    }

    // Activation is what starts the view, so image, videoURL and the callbacks must be set before
    // this call.
    void Show() { view->node().SetActive(true); }
    std::string Seconds() const { return view->secondText->text(); }
    // Takes the parents into account: a component under a hidden node counts as hidden even if its
    // own node is active.
    bool Shown(engine::Component* component) const { return component->node().activeInHierarchy(); }

    std::string ClipFile() {
        const auto path = dataDir / "ad.mp4";
        // The stream is a temporary, destroyed at the end of this statement, so the clip is
        // flushed and closed before anyone opens the path.
        std::ofstream(path, std::ios::binary) << devserver::VideoClip::EncodeMp4({});
        return path.string();
    }

    SplashAdController* view = nullptr;
    std::vector<bool> completions;
};

TEST_F(SplashAdViewTest, APictureTakesPrecedenceAndCountsDownFiveSeconds) {
    view->image = engine::Sprite::Create(std::make_shared<engine::Texture2D>(4, 4));
    view->videoURL = ClipFile();
    Show();
    loop.Step();
    EXPECT_TRUE(Shown(view->imageView.Get()));
    EXPECT_FALSE(Shown(view->videoPlayer.Get()));
    // Looked at a little after each whole second.
    std::vector<std::string> shown{Seconds()};
    // At 30 frames a second, 32 frames are slightly more than one second. With the first frame,
    // the looks fall at frames 33, 65, 97 and 129, about 1.1 to 4.3 seconds in, clear of the
    // moments when the text changes.
    for (int second = 1; second < 5; ++second) {
        loop.Step(32);
        shown.push_back(Seconds());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"5秒", "4秒", "3秒", "2秒", "1秒"}));
    EXPECT_TRUE(completions.empty());
    // Frame 159 is about 5.3 seconds in, just past the end of the countdown.
    loop.Step(30);
    EXPECT_EQ(completions, std::vector<bool>{false});
    // The clip was given as well, yet it must not even have been prepared.
    EXPECT_FALSE(view->videoPlayer->isPrepared());
}

TEST_F(SplashAdViewTest, SkipCompletesOnceAndTheCountdownsEndAddsNothing) {
    view->image = engine::Sprite::Create(std::make_shared<engine::Texture2D>(4, 4));
    Show();
    loop.Step(40);
    view->OnSkipClick();
    view->OnSkipClick();
    // Six more seconds carry the clock well past the five-second end, where a countdown still
    // running would add a false to the list.
    loop.Step(30 * 6);
    EXPECT_EQ(completions, std::vector<bool>{true});
}

TEST_F(SplashAdViewTest, AVideoPlaysMutedOnItsSurfaceWithTheCountdown) {
    view->videoURL = ClipFile();
    Show();
    // Frames of zero length let the clip load in real time while the countdown stands still, which
    // is why the text still reads five seconds below.
    ASSERT_TRUE(loop.RunUntil([&] { return view->videoPlayer->isPlaying(); }, ANSWER_WAIT, 0.0));
    EXPECT_TRUE(Shown(view->videoPlayer.Get()));
    EXPECT_FALSE(Shown(view->imageView.Get()));
    EXPECT_TRUE(view->videoPlayer->GetDirectAudioMute(0));
    EXPECT_EQ(Seconds(), "5秒");
    EXPECT_NE(view->videoPlayer->node().GetComponent<engine::ui::RawImage>()->texture, nullptr);
    // Three seconds pass the two-second limit for starting a video but not the five-second
    // countdown, so a playing video must not have completed yet.
    loop.Step(30 * 3);
    EXPECT_TRUE(completions.empty());
}

TEST_F(SplashAdViewTest, AVideoNotPlayingAfterTwoSecondsEndsTheViewAndNeverPlays) {
    StartCampaignServer();
    // The delay is real time while the frames below are simulated, so the view's two seconds can
    // run out before the clip arrives.
    server->Script("/late.mp4", Reply::Raw(devserver::VideoClip::EncodeMp4({}), "video/mp4")
                                    .WithDelay(std::chrono::milliseconds(1000)));
    view->videoURL = server->BaseUrl() + "/late.mp4";
    Show();
    // 70 frames are about 2.3 seconds, just over the limit.
    loop.Step(70);
    EXPECT_EQ(completions, std::vector<bool>{false});

    // Waits for the late clip to become ready after all; the view has already completed, so it
    // must neither start playing nor complete again.
    ASSERT_TRUE(loop.RunUntil([&] { return view->videoPlayer->isPrepared(); }, ANSWER_WAIT, 0.0));
    loop.Step(3);
    EXPECT_FALSE(view->videoPlayer->isPlaying());
    EXPECT_EQ(completions, std::vector<bool>{false});
}

TEST_F(SplashAdViewTest, AVideoThatFailsEndsTheView) {
    view->videoURL = (dataDir / "missing.mp4").string();
    Show();
    ASSERT_TRUE(loop.RunUntil([&] { return !completions.empty(); }, ANSWER_WAIT, 0.0));
    EXPECT_EQ(completions, std::vector<bool>{false});
    EXPECT_NE(LoggedText().find("prepare video fail: "), std::string::npos);
    // Goes past the two-second limit as well, which must not report the same failure a second
    // time.
    loop.Step(30 * 3);
    EXPECT_EQ(completions.size(), 1u);
}

TEST_F(SplashAdViewTest, ATapHandsOverTheLinkAndOnlyWebLinksAreOpened) {
    std::vector<std::string> clicked;
    view->deepLink = "https://ad.test/landing";
    view->onClick = [&](const std::string& link) { clicked.push_back(link); };
    view->image = engine::Sprite::Create(std::make_shared<engine::Texture2D>(4, 4));
    Show();
    // A tap only passes the link to onClick. The view stays up, and opening the link is a separate
    // call.
    view->OnAdClick();
    EXPECT_EQ(clicked, std::vector<std::string>{"https://ad.test/landing"});
    EXPECT_TRUE(completions.empty());

    SplashAdController::OpenAdLink("https://ad.test/landing");
    SplashAdController::OpenAdLink("javascript:alert(1)");
    SplashAdController::OpenAdLink("file:///etc/passwd");
    const auto opened = scriptedHost->CallsTo("openWebView");
    // Of the three links only the https one reaches the host; the javascript: and file: ones lead
    // to no openWebView call.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened.front().args.back(), "https://ad.test/landing");
}

}  // namespace
}  // namespace ktplox
