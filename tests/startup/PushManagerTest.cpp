/*
 * Checks that a push registration id is uploaded to the server once per process, with the right
 * members, and that the outcome is logged. Most tests hand ids to the manager directly and read
 * the request bodies the test server received; the last one goes the whole way, from the splash
 * scene through the host's reply to the upload.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "StartupFixture.h"
#include "app/foundation/AppLogger.h"

namespace ktplox {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr const char* REG_ID_PATH = "/talmorith/regId";

class PushManagerTest : public testing::StartupFixture {
protected:
    // Finishes each registration before returning, so ids given in a row are handled one after the
    // other and never overlap.
    void Register(const std::string& regId) { Finish(PushManager::Manager().Register(regId)); }

    std::vector<nlohmann::ordered_json> Uploads() const {
        std::vector<nlohmann::ordered_json> bodies;
        for (const auto& request : server->RequestsTo(REG_ID_PATH)) {
            bodies.push_back(request.JsonBody().value());
        }
        return bodies;
    }

    // The ordered JSON type keeps members in the order they were sent, so comparing these keys
    // checks the order as well as the names.
    static std::vector<std::string> Keys(const nlohmann::ordered_json& body) {
        std::vector<std::string> keys;
        for (const auto& member : body.items()) {
            keys.push_back(member.key());
        }
        return keys;
    }
};

TEST_F(PushManagerTest, OnlyTheFirstIdOfAProcessIsUploaded) {
    scriptedHost->SetText("MANUFACTURER", "Kestrel");

    // An empty id is not uploaded and does not use up the single upload, so CN_first still goes
    // out; CN_second comes too late.
    Register("");
    Register("CN_first");
    Register("CN_second");

    const auto uploads = Uploads();
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_THAT(Keys(uploads[0]), ElementsAre("channel", "client", "devId", "ver", "regId", "manufacture"));
    EXPECT_EQ(uploads[0]["regId"], "CN_first");
    EXPECT_EQ(uploads[0]["client"], "aphone");
    EXPECT_EQ(uploads[0]["devId"], AppInstance::Uid());
    EXPECT_EQ(uploads[0]["manufacture"], "Kestrel");
}

TEST_F(PushManagerTest, ALoggedInUserIsNamed) {
    AppPrefs::PutInt(AppInstance::IS_AGREE_PRIVACY_KEY, 1);
    const auto user = LogIn();

    Register("CN_first");

    const auto uploads = Uploads();
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(Keys(uploads[0]).back(), "uid");
    EXPECT_EQ(uploads[0]["uid"], user->UserId);
}

TEST_F(PushManagerTest, AFailedUploadIsLoggedAndNotRepeated) {
    server->Script(REG_ID_PATH, devserver::Reply::Api(5000, "refused"));

    Register("CN_first");
    // A refused upload still counts as the one attempt, so this second id sends nothing and the
    // request count stays at 1.
    Register("CN_second");

    EXPECT_EQ(Uploads().size(), 1u);
    EXPECT_THAT(LoggedText(), HasSubstr("register push regId Fail: "));
}

TEST_F(PushManagerTest, TheHostsAnswerToTheLaunchIsUploaded) {
    EarlierRun(false);
    // The reply must be in place before the splash scene loads, since the launch itself makes this
    // call. Its first argument is the receiver to which the host addresses the id.
    scriptedHost->OnCall("initPushService", [this](const host::HostCall& call) {
        // The launch has set the log level by now.
        AppLogger::Default().SetLogEnable(true);
        scriptedHost->SendHostMessage(call.args.front(), SplashSceneController::ON_REGISTER_PUSH_SERVICE_SUCCESS,
                                      "CN_from_host");
    });
    LoadSplashScene();

    ASSERT_TRUE(RunUntil([&] { return LoggedText().find("register result: 2000") != std::string::npos; }));
    EXPECT_EQ(Uploads().at(0)["regId"], "CN_from_host");
    // The default logger is shared by the process, so logging is switched off again for later
    // tests.
    AppLogger::Default().SetLogEnable(false);
}

}  // namespace
}  // namespace ktplox
