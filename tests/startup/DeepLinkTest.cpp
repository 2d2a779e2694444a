/*
 * Checks how links sent to the app are acted on while the start-up scene is up. Messages travel
 * through the scripted host to the scene's controller node as JSON with an action and a parameter,
 * and some tests call the receiver directly to see its return value. A lab link should end in the
 * laboratory scene, while unusable links leave the scene as it is. The fixture first brings the
 * scene to its login choice, so a test that needs a user logs in itself.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>

#include "StartupFixture.h"
#include "app/laboratory/SpecimenManager.h"
#include "app/startup/DeepLinkReciver.h"
#include "app/startup/IResourcePack.h"

namespace ktplox {
namespace {

using ::testing::HasSubstr;

// A resource pack whose loading returns at once but whose update never finishes, which holds the
// app in the state of waiting for resources.
class UnreadyResources : public IResourcePack {
public:
    void Initialize() override {}
    engine::Task<void> LoadAsync() override { return engine::CompletedTask(); }
    bool IsUpdateFinish() const override { return false; }
    UpdateStatus Status() const override { return UpdateStatus::Updating; }
    std::int32_t DownloadingPercent() const override { return 0; }
    std::int64_t StartUpdateTime() const override { return 0; }
};

// The start-up scene on the login choice, consent given.
class DeepLinkTest : public testing::StartupFixture {
protected:
    void SetUp() override {
        StartupFixture::SetUp();
        EarlierRun(false);
        LoadSplashScene();
        ASSERT_TRUE(RunUntil([&] { return !TopPage().empty(); }));
    }

    // Addresses the node and the method by name, so the whole path from the host message to the
    // receiver is exercised.
    void Send(const std::string& message) {
        scriptedHost->SendHostMessage(CONTROLLER_NODE, DeepLinkReciver::ON_DEEP_LINK_MESSAGE, message);
    }

    DeepLinkReciver* Receiver() const { return Find(CONTROLLER_NODE)->GetComponent<DeepLinkReciver>(); }

    bool InLaboratory() const { return ActiveSceneName() == SceneNavigationUtils::OBSERVATORY_SCENE_NAME; }
};

TEST_F(DeepLinkTest, TheReceiverIsKnownWhileTheSceneLives) {
    EXPECT_EQ(AppInstance::DeepLinkReceiver().Get(), Find(CONTROLLER_NODE));
}

TEST_F(DeepLinkTest, ALabLinkEntersTheLaboratory) {
    LogIn();

    Send(R"({"action":"lab","parameter":""})");

    ASSERT_TRUE(RunUntil([&] { return InLaboratory(); }));
    // Entering the laboratory ends the start-up scene, and the reference to its receiver has to
    // become empty with it.
    EXPECT_FALSE(AppInstance::DeepLinkReceiver());
}

TEST_F(DeepLinkTest, ALabLinkBeforeTheListLandsOnItsSpecimen) {
    LogIn("13900000002");
    // The second specimen is picked because landing on the first could also happen by default.
    // at() throws if the list holds fewer than two.
    const std::string wanted = SpecimenManager::Manager().LoadedSpecimenList().at(1)->ID;
    // The list request fails during the second login, so that user is logged in with an empty
    // list.
    server->Script("/talmorith/userSpecimenList", devserver::Reply::Status(500));
    LogIn();
    // From here the server answers normally again, so the list can be fetched on the way into the
    // laboratory.
    server->ClearScripts();
    ASSERT_TRUE(SpecimenManager::Manager().LoadedSpecimenList().empty());

    Send(R"({"action":"lab","parameter":")" + wanted + R"("})");

    ASSERT_TRUE(RunUntil([&] { return InLaboratory(); }));
    EXPECT_EQ(SpecimenManager::Manager().CurrentSpecimen()->ID, wanted);
}

struct IgnoredCase {
    const char* name;
    const char* message;
    bool loggedIn;
    const char* logged;  // "" when nothing needs saying
};

void PrintTo(const IgnoredCase& c, std::ostream* os) { *os << c.name; }

// Inherits the link fixture's setup, so each case starts on the login choice and logs in only if
// it asks to.
class IgnoredDeepLinkTest : public DeepLinkTest, public ::testing::WithParamInterface<IgnoredCase> {};

TEST_P(IgnoredDeepLinkTest, DoesNothing) {
    const IgnoredCase& c = GetParam();
    if (c.loggedIn) {
        LogIn();
    }
    server->ClearRequests();

    Send(c.message);
    // Several frames pass so that a scene change or web dialog started by mistake would have time
    // to show.
    loop.Step(10);

    EXPECT_EQ(ActiveSceneName(), SceneNavigationUtils::SPLASH_SCENE_NAME);
    EXPECT_EQ(CallsTo("openWebViewDialog"), 0u);
    EXPECT_THAT(LoggedText(), HasSubstr(c.logged));
}

// The first two cases cannot be read as a complete message and must be logged as failures. The
// other two are well formed but have an unknown action or no user.
INSTANTIATE_TEST_SUITE_P(
    Cases, IgnoredDeepLinkTest,
    ::testing::Values(IgnoredCase{"WithoutParameter", R"({"action":"lab"})", true, "OnDeepLinkMessage fail: "},
                      IgnoredCase{"NotJSON", "lab", true, "OnDeepLinkMessage fail: "},
                      IgnoredCase{"UnknownAction", R"({"action":"farm","parameter":""})", true, ""},
                      IgnoredCase{"CampaignWithoutUser", R"({"action":"campaign","parameter":""})", false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeepLinkTest, ALabLinkWaitsForTheResourcePack) {
    LogIn();
    // Replaced after the login, so the unfinished pack is the one thing that keeps the link from
    // entering.
    StartupServices::SetResources(std::make_shared<UnreadyResources>());

    EXPECT_FALSE(Receiver()->HandleDeepLink("lab", ""));
    loop.Step(5);
    EXPECT_FALSE(InLaboratory());
}

TEST_F(DeepLinkTest, AddressesCarryTheirActionInTheQuery) {
    // In turn: no query at all, a query without an action, an unknown action, and a known one.
    // Only the last is accepted, and it needs no parameter.
    EXPECT_FALSE(Receiver()->HandleDeepLink("ktplox://open"));
    EXPECT_FALSE(Receiver()->HandleDeepLink("ktplox://open?parameter=1"));
    EXPECT_FALSE(Receiver()->HandleDeepLink("ktplox://open?action=farm&parameter=1"));
    EXPECT_TRUE(Receiver()->HandleDeepLink("ktplox://open?action=lab"));
}

}  // namespace
}  // namespace ktplox
