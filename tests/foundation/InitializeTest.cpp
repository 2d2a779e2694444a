/*
 * Checks how AppInstance starts up: reading the debug switch file, requesting the init data, and
 * the full InitializeAsync launch that sends that request. A test first prepares stored prefs, the
 * switch file, server replies or host failures, then pumps the task to its end with Run. It then
 * reads static state of AppInstance, the host's recorded calls, the server's requests and the log.
 * Because that state is static and the table tests reuse one fixture for all their rows, each row
 * sets its own inputs and clears the recorded host calls before it runs.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/account/UserMessage.h"
#include "app/foundation/AppInstance.h"
#include "app/foundation/AppPrefs.h"
#include "app/foundation/DataLayout.h"
#include "app/foundation/ReportManager.h"
#include "app/track/TrackManager.h"
#include "devserver/Envelope.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/io/Files.h"
#include "engine/io/Settings.h"
#include "ReportTestServer.h"

namespace ktplox {
namespace {

using devserver::Reply;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Used both to script replies and to count requests, so the two always mean the same endpoint.
constexpr const char* INIT_PATH = "/talmorith/init";

// Adds the start-up helpers to the report fixture; the loop, server, scripted host and data
// directory are inherited.
class InitializeTest : public ReportTestServer {
protected:
    // The clock moves, so retry delays pass.
    void Run(const engine::Task<void>& task) {
        // A fatal assertion returns from Run only, so Result() is not read from an unfinished
        // task, but the calling test still goes on to its next statement.
        ASSERT_TRUE(loop.RunUntil([&] { return task.IsCompleted(); }, ANSWER_WAIT, 0.1)) << "did not complete";
        task.Result();
    }

    // Writing and removing both go through this path, so a row always clears the very file an
    // earlier row wrote.
    std::string TestFile() const { return (dataDir / DataLayout::TEST_CONFIG_FILE).string(); }

    // Written the way a developer makes the switch file: the text in the cipher envelope.
    void WriteTestFile(const std::string& text) const {
        // The key text is read from the settings on each call, so no key is fixed in the tests.
        const devserver::Envelope envelope(engine::Settings::GetString(devserver::KEY_TEXT_SETTING));
        engine::Files::WriteBytes(TestFile(), envelope.Seal(text));
    }

    // A file that does not exist yet reads as empty text, which lets a test poll this while the
    // tracker has written nothing.
    std::string TrackFileText() const {
        return engine::Files::ReadText(TrackManager::CacheFile()).value_or("");
    }

    // Only the flag varies. The privacy part carries both version and url, since an answer lacking
    // either part counts as a failed init.
    static Reply InitAnswer(int oaidFlag) {
        return Reply::Success(
            {{"ip", "10.0.0.8"}, {"oaidFlag", oaidFlag}, {"privacy", {{"ver", "2.0"}, {"url", "https://p.test/"}}}});
    }
};

// One row: the inputs up to the file, then the expected outcome. Rows are filled by position, so a
// bool inserted in the middle would shift the ones after it without a compile error.
struct TestFileCase {
    const char* name;
    const char* channel;
    // Handed to the app as the host's DEBUG value.
    bool debugBuild;
    // none: no file; "raw:" + bytes: written as they are; else enciphered text.
    std::optional<std::string> file;
    bool proxyEnable;
    bool testApi;
    bool loggable;
    // True expects exactly one makeText call, false expects none.
    bool toast;
};

TEST_F(InitializeTest, DebugSwitchesComeFromTheChannelThenFromTheSwitchFile) {
    // A readable file replaces the channel's switches altogether: on "testapi" a file naming only
    // test-api turns the proxy off, though the channel alone would turn it on. A debug build still
    // gets loggable. An unreadable, empty or non-JSON file leaves the channel's values and shows
    // no toast. A single switch that does not convert, such as [1], is just off, while the others
    // in that file still count.
    const TestFileCase cases[] = {
        {"no file, test api channel", "testapi", false, std::nullopt, true, true, true, false},
        {"no file, official channel", "1000", false, std::nullopt, false, false, false, false},
        {"test api only", "testapi", false, R"({"test-api": true})", false, true, false, true},
        {"test api only, debug build", "1000", true, R"({"test-api": true})", false, true, true, true},
        {"file of another key", "testapi", false, "raw:" + std::string(64, '\x5a'), true, true, true, false},
        {"empty file", "testapi", false, "raw:", true, true, true, false},
        {"not JSON", "aplha", false, "proxy on", true, false, true, false},
        {"switch that does not convert", "1000", false, R"({"proxy-enable": true, "test-api": [1], "loggable": true})",
         true, false, false, true},
        {"every switch", "1000", false, R"({"proxy-enable": true, "test-api": true, "loggable": true})", true, true,
         true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Must come before the config is read, because the channel decides the switches when no
        // usable file exists.
        AppInstance::SetChannelId(c.channel);
        scriptedHost->SetBool("DEBUG", c.debugBuild);
        // Without this a row that has no file would read the one left by the row before.
        engine::Files::Remove(TestFile());
        // rfind with position 0 matches at the start only, so this is a prefix test. "raw:" alone
        // leaves nothing after substr(4) and writes an empty file.
        if (c.file && c.file->rfind("raw:", 0) == 0) {
            engine::Files::WriteText(TestFile(), c.file->substr(4));
        } else if (c.file) {
            WriteTestFile(*c.file);
        }
        // Drops calls made so far, so the toast count below belongs to this row alone.
        scriptedHost->ClearCalls();
        Run(AppInstance::InitTestConfigAsync());
        EXPECT_EQ(AppInstance::ProxyEnable, c.proxyEnable);
        EXPECT_EQ(AppInstance::TestApi, c.testApi);
        EXPECT_EQ(AppInstance::Loggable, c.loggable);
        EXPECT_EQ(scriptedHost->CountOf("makeText"), c.toast ? 1u : 0u);
    }
}

TEST_F(InitializeTest, TheSwitchFileMaySupplyATestCampaign) {
    WriteTestFile(R"({"test-campaign": {"id": "t1", "popup": "https://p/1", "landingPage": "https://l/1"}})");
    Run(AppInstance::InitTestConfigAsync());
    EXPECT_EQ(AppInstance::TestCampaign, UserMessage("t1", "https://p/1", "https://l/1"));
    EXPECT_EQ(scriptedHost->LastCall("makeText")->args.at(0), "read test config success");

    // The second file lacks landingPage. The campaign read from the first file must not survive in
    // the static field: it becomes nullopt, and the missing member is named in the log.
    WriteTestFile(R"({"test-campaign": {"id": "t2", "popup": "https://p/2"}})");
    Run(AppInstance::InitTestConfigAsync());
    EXPECT_EQ(AppInstance::TestCampaign, std::nullopt);
    EXPECT_THAT(LoggedText(), HasSubstr("\"landingPage\" not found"));
}

TEST_F(InitializeTest, InitAnswerStoresTheNewestPrivacyTermsAndTheClientAddress) {
    // No reply is scripted here, so the expected version, url and address are those of the test
    // server's own answer.
    Run(AppInstance::RequestInitDataAsync());

    const auto requests = server->RequestsTo(INIT_PATH);
    ASSERT_EQ(requests.size(), 1u);
    // A body that is not JSON becomes null and fails the comparison below instead of ending the
    // test with an exception.
    const JSON body = requests.front().JsonBody().value_or(JSON());
    // Compares the whole object, so an extra member fails as surely as a missing one.
    EXPECT_EQ(body, JSON::parse(R"({"cid": "1000", "client": "aphone", "devId": ")" + std::string(UID) +
                                R"(", "ver": "2.3.4"})"));
    const std::string privacyUrl = server->BaseUrl() + "/privacy.html";
    // The terms are checked twice, in the stored prefs and through the accessors.
    EXPECT_EQ(AppPrefs::GetString(AppInstance::NEWEST_PRIVACY_VERSION, ""), "1.0.0");
    EXPECT_EQ(AppPrefs::GetString(AppInstance::NEWEST_PRIVACY_URL, ""), privacyUrl);
    EXPECT_EQ(AppInstance::NewestPrivacyVersion(), "1.0.0");
    EXPECT_EQ(AppInstance::PrivacyURL(), privacyUrl);
    EXPECT_EQ(TrackManager::Manager().ClientIP(), "127.0.0.1");
    EXPECT_TRUE(AppInstance::IsInitComplete);
}

TEST_F(InitializeTest, AFailedInitKeepsTheTermsOfAnEarlierRun) {
    const std::pair<const char*, Reply> failures[] = {
        {"failure status", Reply::Status(500)},
        {"refused code", Reply::Api(5000, "busy")},
        {"no privacy", Reply::Success({{"ip", "10.0.0.8"}})},
        {"privacy without url", Reply::Success({{"ip", "10.0.0.8"}, {"privacy", {{"ver", "9"}}}})},
    };
    // Stands in for what an earlier run stored; every failure below has to leave both values
    // alone.
    AppPrefs::PutString(AppInstance::NEWEST_PRIVACY_VERSION, "0.9");
    AppPrefs::PutString(AppInstance::NEWEST_PRIVACY_URL, "https://old.test/privacy");
    for (const auto& [name, reply] : failures) {
        SCOPED_TRACE(name);
        server->Script(INIT_PATH, reply);
        scriptedHost->ClearCalls();
        Run(AppInstance::RequestInitDataAsync());
        // A failed request still completes the init, so the launch does not hang on the server.
        EXPECT_TRUE(AppInstance::IsInitComplete);
        EXPECT_EQ(AppInstance::NewestPrivacyVersion(), "0.9");
        EXPECT_EQ(AppInstance::PrivacyURL(), "https://old.test/privacy");
        // Two of the replies do carry an ip, yet it is not taken over when the privacy part is
        // incomplete.
        EXPECT_EQ(TrackManager::Manager().ClientIP(), "");
        EXPECT_THAT(LoggedText(), HasSubstr("request init fail: "));
    }
}

struct OaidCase {
    int oaidFlag;
    const char* channel;
    bool agreed;
    bool loads;
};

TEST_F(InitializeTest, TheOaidIsLoadedForOppoAndVivoWhenTheServerAsksAndTheUserAgreed) {
    // Each row that does not load breaks exactly one condition: channel 1000, flag 0, flag 2, or
    // no agreement. Flag 2 shows that only 1 counts as a request, not just any nonzero value.
    const OaidCase cases[] = {
        {1, "1000", true, false}, {1, "1004", true, true},   {1, "1007", true, true},
        {0, "1004", true, false}, {2, "1007", true, false}, {1, "1004", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.channel) + " flag " + std::to_string(c.oaidFlag) + (c.agreed ? " agreed" : ""));
        AppInstance::SetChannelId(c.channel);
        AppPrefs::PutInt(AppInstance::IS_AGREE_PRIVACY_KEY, c.agreed ? 1 : 0);
        server->Script(INIT_PATH, InitAnswer(c.oaidFlag));
        scriptedHost->ClearCalls();
        Run(AppInstance::RequestInitDataAsync());
        EXPECT_EQ(scriptedHost->CountOf("loadOAID"), c.loads ? 1u : 0u);
    }
}

TEST_F(InitializeTest, AFreshProcessStartsOnceAndFilesItsEvents) {
    // Both calls are made before the loop runs either to its end; the single init request counted
    // below shows that the second call shares the first one's work.
    const auto first = AppInstance::InitializeAsync();
    const auto joined = AppInstance::InitializeAsync();  // while the first still runs
    Run(first);
    Run(joined);

    EXPECT_TRUE(AppInstance::IsInitComplete);
    EXPECT_TRUE(AppInstance::IsFirstUser());
    // The run time is stored in seconds, the test clock counts milliseconds.
    EXPECT_EQ(AppPrefs::GetLong(AppInstance::LAST_RUN_TIME_KEY, 0), NOW_MILLISECONDS / 1000);
    EXPECT_EQ(engine::Application::TargetFrameRate(), 30);
    EXPECT_EQ(server->RequestsTo(INIT_PATH).size(), 1u);
    ASSERT_TRUE(scriptedHost->LastCall("initAppInst"));
    EXPECT_THAT(scriptedHost->LastCall("initAppInst")->args, ElementsAre("false", UID, "2.3.4"));
    ASSERT_TRUE(scriptedHost->LastCall("updatePrivacyState"));
    EXPECT_THAT(scriptedHost->LastCall("updatePrivacyState")->args, ElementsAre("false"));
    // The event may reach the file after the start-up task is done, so the loop runs on until it
    // appears. The step is 0.0 here, not Run's 0.1, so the clock stands still.
    ASSERT_TRUE(loop.RunUntil([&] { return TrackFileText().find("\"Active\"") != std::string::npos; }, ANSWER_WAIT,
                              0.0));
    // Only meaningful after the wait above, as an empty file would pass too.
    EXPECT_THAT(TrackFileText(), Not(HasSubstr("Retention")));

    // Once started, a further call gives a finished task. The extra loop step gives a wrongly
    // started second request the chance to show up in the count.
    const auto again = AppInstance::InitializeAsync();
    EXPECT_TRUE(again.IsCompleted());
    loop.Step();
    EXPECT_EQ(server->RequestsTo(INIT_PATH).size(), 1u);

    ReportManager::Manager().ReportAction(ReportManager::Action::Startup);
    const Pairs startup = OnlyReport("/action/talmorith");
    EXPECT_EQ(Value(startup, "a1"), "1001");
    EXPECT_EQ(Value(startup, "r29"), "1");
}

TEST_F(InitializeTest, ALaterRunIsNotTheFirst) {
    // A stored run time is what makes this run a later one; the start then overwrites it with the
    // current time.
    AppPrefs::PutLong(AppInstance::LAST_RUN_TIME_KEY, 1600000000);
    Run(AppInstance::InitializeAsync());
    EXPECT_FALSE(AppInstance::IsFirstUser());
    EXPECT_EQ(AppPrefs::GetLong(AppInstance::LAST_RUN_TIME_KEY, 0), NOW_MILLISECONDS / 1000);
}

TEST_F(InitializeTest, OnlyPlatformErrorsAndExceptionsBecomeErrorReports) {
    Run(AppInstance::InitializeAsync());

    // Info and warning lines are logged to prove that they are left out: five failures and
    // messages go in, three reports come out.
    engine::Log::Info("info line");
    engine::Log::Warning("warning line");
    engine::Log::Error("error line");
    engine::Log::Exception(std::make_exception_ptr(std::runtime_error("thrown line")));
    // A task nobody awaits fails: its failure reaches the platform log when it is dropped.
    [[maybe_unused]] auto dropped = []() -> engine::Task<void> {
        // The co_return after the throw is never reached, but it makes the lambda a coroutine.
        // Without it the exception would leave the call itself instead of being held by the task.
        throw std::runtime_error("lost task");
        co_return;
    };
    // The returned task is a temporary, destroyed at the end of this statement with its failure
    // unread.
    dropped();

    ASSERT_TRUE(WaitForRequests("/action/tovuerror", 3));
    // Waits a little longer for a fourth report, which must not come.
    EXPECT_FALSE(WaitForRequests("/action/tovuerror", 4, std::chrono::milliseconds(300)));
    // A set, because the reports may arrive in any order. With three expected texts and three
    // requests, a duplicate would leave one text missing.
    std::set<std::string> texts;
    for (const auto& request : server->RequestsTo("/action/tovuerror")) {
        // A report without the field shows up as a readable mismatch.
        texts.insert(request.QueryValue("a4").value_or("<absent>"));
    }
    EXPECT_EQ(texts, (std::set<std::string>{"error line\r\n", "thrown line\r\n", "lost task\r\n"}));
    // The report keeps the text whole; the log line shows its line break escaped.
    EXPECT_THAT(LoggedText(), HasSubstr("unhandled error: error line\\r\\n"));
}

TEST_F(InitializeTest, AHostRefusingItsSetUpDoesNotStopTheLaunch) {
    // Both host calls fail; each failure is logged and the start goes on to its init request.
    scriptedHost->Fail("initAppInst");
    scriptedHost->Fail("updatePrivacyState");
    Run(AppInstance::InitializeAsync());

    EXPECT_TRUE(AppInstance::IsInitComplete);
    EXPECT_TRUE(AppInstance::IsFirstUser());
    EXPECT_EQ(server->RequestsTo(INIT_PATH).size(), 1u);
    EXPECT_THAT(LoggedText(), HasSubstr("init bridge app inst fail: host failure"));
    EXPECT_THAT(LoggedText(), HasSubstr("update privacy state fail: host failure"));
    // The start counts as done despite the failures, so a later call does not run it again.
    EXPECT_TRUE(AppInstance::InitializeAsync().IsCompleted());
}

}  // namespace
}  // namespace ktplox
