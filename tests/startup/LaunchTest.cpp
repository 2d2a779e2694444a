/*
 * Plays whole launches from the splash scene and checks which page or scene they end on and in
 * what order consent, push registration, login check and campaign take place. A test first
 * prepares the state an earlier run would have left, then scripts host or server, launches, and
 * runs frames until the expected page is on top. Host callbacks and a check made in each watched
 * frame record what was on screen in between, since the final state alone would not show it. The
 * campaign tests swap in a service that answers after a set time.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>

#include <filesystem>
#include <optional>
#include <string>

#include "StartupFixture.h"
#include "app/startup/ICampaignService.h"
#include "app/startup/NewPrivacyDialogController.h"
#include "app/startup/ResourceManager.h"
#include "engine/io/Files.h"
#include "engine/core/Delay.h"
#include "engine/ui/Text.h"

namespace ktplox {
namespace {

using ::testing::HasSubstr;

constexpr const char* PRIVACY_DIALOG = "Canvas/PrivacyDialog";
constexpr const char* LOGIN_CHOICE = "WXLoginPage";

class LaunchTest : public testing::StartupFixture {
protected:
    // Launches and records, frame by frame, what the user would have seen.
    void Launch() {
        // The callbacks are registered before the splash scene loads, so that no host call of the
        // launch is missed. Each notes whether the consent dialog was up at the moment of the
        // call.
        scriptedHost->OnCall("initPushService", [this](const host::HostCall&) {
            pushWhileDialogShown = pushWhileDialogShown || Shown(PRIVACY_DIALOG);
            // Sampled at the call itself: by the time the test looks, the login check may have
            // ended.
            checkCompleteAtPush = users.IsCheckLoginStatusComplete();
        });
        scriptedHost->OnCall("loadDeviceInfo", [this](const host::HostCall& call) {
            if (Shown(PRIVACY_DIALOG)) {
                deviceInfoWhileDialog.push_back(call.args.front());
            }
        });
        LoadSplashScene();
    }

    bool WatchUntil(const std::function<bool()>& done) {
        return RunUntil([&] {
            // The flag is updated before the end condition is asked and never reset, so a dialog
            // that shows up and closes again during the wait is still remembered.
            dialogEverShown = dialogEverShown || Shown(PRIVACY_DIALOG);
            return done();
        });
    }

    bool InLaboratory() const { return ActiveSceneName() == SceneNavigationUtils::OBSERVATORY_SCENE_NAME; }

    // Expects the dialog to be in the scene, so tests wait for it to be shown before they answer.
    void Answer(bool agree) {
        auto* dialog = Find(PRIVACY_DIALOG)->GetComponent<NewPrivacyDialogController>();
        agree ? dialog->OnAgreeButtonClick() : dialog->OnDisagreeButtonClick();
    }

    bool dialogEverShown = false;
    bool pushWhileDialogShown = false;
    // Empty as long as push registration has not started, which is different from a recorded
    // false.
    std::optional<bool> checkCompleteAtPush;
    std::vector<std::string> deviceInfoWhileDialog;
};

TEST_F(LaunchTest, DecidedConsentAndStoredLoginGoStraightToTheLaboratory) {
    const auto earlier = EarlierRun(true);
    Launch();

    ASSERT_TRUE(WatchUntil([&] { return InLaboratory(); }));

    EXPECT_FALSE(dialogEverShown);
    ASSERT_TRUE(checkCompleteAtPush.has_value()) << "push registration started";
    EXPECT_FALSE(*checkCompleteAtPush) << "push registration starts before the login check ends";
    EXPECT_EQ(users.CurrentUser()->UserId, earlier->UserId);
    loop.Step(2);
    const auto* label = Find("ExperimentBench/Observatory/Canvas/SwitchSpecimenButton/Text")->GetComponent<engine::ui::Text>();
    EXPECT_THAT(label->text(), HasSubstr("标本: "));
}

TEST_F(LaunchTest, TheFirstLaunchUnpacksTheBuiltInPackBeforeTheLoginCheck) {
    ResourceManager::ResetManager();
    // Without a resource service in place and with the manager reset, the launch has to unpack the
    // pack itself.
    StartupServices::SetResources(nullptr);
    EarlierRun(false);
    Launch();

    ASSERT_TRUE(WatchUntil([&] { return TopPage() == LOGIN_CHOICE; }));

    const std::string log = LoggedText();
    ASSERT_NE(log.find("unzip resource success"), std::string::npos);
    // The log is written in order, so the earlier position belongs to the earlier step.
    EXPECT_LT(log.find("unzip resource success"), log.find("start check login state"));
    EXPECT_TRUE(engine::Files::Exists(
        std::filesystem::path(ResourceManager::Manager().ResourceDir()) / "avatar" / "12.png"));
    // The manager outlives the test, so the unpacked state is dropped again.
    ResourceManager::ResetManager();
}

TEST_F(LaunchTest, StoredLoginWithoutAProfileOpensProfileSetup) {
    const auto earlier = EarlierRun(true);
    // The account is valid and the same as the stored one, but avatar and birthday are blank, so
    // the launch goes to profile setup and not to the laboratory.
    server->Script("/talmorith/ustate",
                   devserver::Reply::Success({{"userInfo",
                                               {{"userId", earlier->UserId},
                                                {"name", "小明"},
                                                {"avatarId", ""},
                                                {"area", "北京"},
                                                {"birthday", ""},
                                                {"idDesc", ""}}}}));
    Launch();
    // The controller comes with the splash scene, so the template can be set only after Launch,
    // and it has to be there before the wait runs the frames that open the page.
    controller()->setupUserInfoTemplate = testing::PageTemplate<testing::TestSetupUserInfoPage>("SetupUserInfo");

    ASSERT_TRUE(WatchUntil([&] { return TopPage() == "SetupUserInfo"; }));
    EXPECT_FALSE(dialogEverShown);
    EXPECT_FALSE(InLaboratory());
}

TEST_F(LaunchTest, FirstRunAsksForConsentBeforePushAndLogin) {
    Launch();

    ASSERT_TRUE(WatchUntil([&] { return Shown(PRIVACY_DIALOG); }));
    // Thirty more frames give a launch that does not wait for the answer time to register push or
    // open a page.
    loop.Step(30);
    EXPECT_EQ(CallsTo("initPushService"), 0u) << "push waits for the answer";
    EXPECT_EQ(TopPage(), "");
    EXPECT_EQ(deviceInfoWhileDialog, std::vector<std::string>{"false"});
    // While the question is open the stored consent is 0; agreeing makes it 1 and refusing 2. The
    // default of -1 would show that nothing had been stored.
    EXPECT_EQ(AppPrefs::GetInt(AppInstance::IS_AGREE_PRIVACY_KEY, -1), 0);

    Answer(true);

    ASSERT_TRUE(WatchUntil([&] { return TopPage() == LOGIN_CHOICE; }));
    EXPECT_FALSE(Shown(PRIVACY_DIALOG));
    EXPECT_EQ(CallsTo("initPushService"), 1u);
    EXPECT_FALSE(pushWhileDialogShown);
    EXPECT_EQ(AppPrefs::GetInt(AppInstance::IS_AGREE_PRIVACY_KEY, -1), 1);
}

TEST_F(LaunchTest, RefusedConsentIsStoredAndTheLaunchGoesOn) {
    Launch();
    ASSERT_TRUE(WatchUntil([&] { return Shown(PRIVACY_DIALOG); }));

    Answer(false);

    ASSERT_TRUE(WatchUntil([&] { return TopPage() == LOGIN_CHOICE; }));
    EXPECT_EQ(AppPrefs::GetInt(AppInstance::IS_AGREE_PRIVACY_KEY, -1), 2);
    // A refusal does not hold back push registration; it shows in the "false" passed on with the
    // device info.
    EXPECT_EQ(CallsTo("initPushService"), 1u);
    EXPECT_EQ(scriptedHost->LastCall("loadDeviceInfo")->args, std::vector<std::string>{"false"});
}

// Newer terms than the ones agreed to: the stored login waits for the new
// answer instead of reading the reset consent and deleting itself.
TEST_F(LaunchTest, StoredLoginSurvivesAgreeingToNewTerms) {
    const auto earlier = EarlierRun(true);
    // An earlier version than the current terms brings the dialog back although consent was given
    // before.
    AppPrefs::PutString(AppInstance::LAST_SHOW_PRIVAY_VERSION_KEY, "0.9.0");
    Launch();
    ASSERT_TRUE(WatchUntil([&] { return Shown(PRIVACY_DIALOG); }));
    loop.Step(30);
    // The check must still be pending here, since it would otherwise have run against the reset
    // consent.
    EXPECT_FALSE(users.IsCheckLoginStatusComplete());

    Answer(true);

    ASSERT_TRUE(WatchUntil([&] { return InLaboratory(); }));
    EXPECT_EQ(users.CurrentUser()->UserId, earlier->UserId);
}

TEST_F(LaunchTest, HostFailuresDuringTheLaunchStillEndOnTheLoginChoice) {
    EarlierRun(false);
    scriptedHost->Fail("initAppInst");
    scriptedHost->Fail("updatePrivacyState");
    Launch();

    ASSERT_TRUE(WatchUntil([&] { return TopPage() == LOGIN_CHOICE; }));
}

TEST_F(LaunchTest, AFailingPushServiceIsLoggedAndTheLaunchGoesOn) {
    EarlierRun(false);
    scriptedHost->Fail("initPushService", "no push here");
    Launch();

    ASSERT_TRUE(WatchUntil([&] { return TopPage() == LOGIN_CHOICE; }));
    EXPECT_THAT(LoggedText(), HasSubstr("init push service fail: no push here"));
}

// ---- The campaign wait ------------------------------------------------------

class ScriptedCampaign : public ICampaignService {
public:
    ScriptedCampaign(int answerAfterMilliseconds, bool withMaterial)
        : _answerAfter(answerAfterMilliseconds), _withMaterial(withMaterial) {}

    // Matches a campaign meant for visitors without a login, which is why the cases below start
    // from a run that stored none.
    bool NeedShow() const override { return !UserManager::Manager().CurrentUser(); }
    // The start is stamped before the delay, so the launch can measure its wait from there. The
    // coroutine writes to the object after the delay, so the object has to live until then.
    engine::Task<void> LoadAsync() override {
        _startLoadTime = AppInstance::CurrentTimestamp();
        co_await engine::Delay(_answerAfter);
        _complete = true;
    }
    bool RequestDataComplete() const override { return _complete; }
    std::int64_t StartLoadTime() const override { return _startLoadTime; }
    bool Showable() const override { return _complete && _withMaterial; }
    // Fills in nothing on the page and only says whether there is material to show.
    bool ApplyTo(ICampaignPage&) override { return Showable(); }

private:
    int _answerAfter;
    bool _withMaterial;
    bool _complete = false;
    // Stays 0 until a load begins, which the test uses to tell that the launch asked at all.
    std::int64_t _startLoadTime = 0;
};

struct CampaignCase {
    const char* name;
    int answerAfterMilliseconds;
    bool withMaterial;
    const char* expectedPage;
};

// Lets gtest name the case in its messages instead of printing the struct's bytes.
void PrintTo(const CampaignCase& c, std::ostream* os) { *os << c.name; }

class CampaignWaitTest : public LaunchTest, public ::testing::WithParamInterface<CampaignCase> {};

TEST_P(CampaignWaitTest, WaitsAtMostFiveWholeSeconds) {
    const CampaignCase& c = GetParam();
    EarlierRun(false);
    // The test keeps its own reference, so that it can still watch the request after the launch
    // has given up on it.
    const auto campaign = std::make_shared<ScriptedCampaign>(c.answerAfterMilliseconds, c.withMaterial);
    StartupServices::SetCampaign(campaign);
    Launch();
    controller()->guideSceneTemplate = testing::PageTemplate<testing::TestCampaignPage>("Campaign");

    ASSERT_TRUE(WatchUntil([&] { return !TopPage().empty(); }));

    EXPECT_EQ(TopPage(), c.expectedPage);
    // Counted from the request's start: what comes before it (the login
    // check) takes real time, while the test's clock runs on.
    ASSERT_NE(campaign->StartLoadTime(), 0);
    // The stamps count whole seconds, so a wait of just over five can read as 6. The case of 20000
    // ms must therefore be given up about 14 seconds before its answer.
    EXPECT_LE(AppInstance::CurrentTimestamp() - campaign->StartLoadTime(), 6);
    // A request the launch gave up on still ends (in big steps: it answers 20 s later).
    EXPECT_TRUE(loop.RunUntil([&] { return campaign->RequestDataComplete(); }, ANSWER_WAIT, 1.0));
}

// An answer after 2 seconds is in time, but leads to the campaign page only with material. The
// third case has material too and still ends on the login choice, because it comes too late.
INSTANTIATE_TEST_SUITE_P(Cases, CampaignWaitTest,
                         ::testing::Values(CampaignCase{"MaterialAtTwoSeconds", 2000, true, "Campaign"},
                                           CampaignCase{"NoMaterial", 2000, false, LOGIN_CHOICE},
                                           CampaignCase{"StillRunningAfterSixSeconds", 20000, true, LOGIN_CHOICE}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LaunchTest, TheCampaignPageEndsOnTheLoginChoice) {
    EarlierRun(false);
    StartupServices::SetCampaign(std::make_shared<ScriptedCampaign>(1000, true));
    Launch();
    controller()->guideSceneTemplate = testing::PageTemplate<testing::TestCampaignPage>("Campaign");
    ASSERT_TRUE(WatchUntil([&] { return TopPage() == "Campaign"; }));

    // Firing the event by hand stands for the campaign having played to its end, which hands over
    // to the login choice.
    stack()->GetPageAtIndex(0)->GetComponent<testing::TestCampaignPage>()->onSceneComplete.Invoke();

    ASSERT_TRUE(WatchUntil([&] { return TopPage() == LOGIN_CHOICE; }));
}

}  // namespace
}  // namespace ktplox
