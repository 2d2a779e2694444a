/*
 * Checks the recording host that other tests can use in place of a real one. A call is written
 * down as a method name plus its arguments as text, then answered from what the test set under
 * that name, or from a default. Failures and reactions are keyed by the same names. The last test
 * covers HostBridge, which holds the current host for the whole process.
 */
#include "host/ScriptedHost.h"

#include <gtest/gtest.h>

namespace host {
namespace {

using Args = std::vector<std::string>;

TEST(ScriptedHostTest, RecordsCallsInOrderWithTheirArgumentsAsText) {
    ScriptedHost host;
    host.InitAppInst(true, "uid", "1.2.0");
    host.GetEasyLoginToken("Splash", "https://privacy", 5, false);
    host.ShowToast("hello", 1);
    host.SendOceanEngineAppLog("active", 1700000000123, 2, "");

    const auto calls = host.Calls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].method, "initAppInst");
    EXPECT_EQ(calls[0].args, (Args{"true", "uid", "1.2.0"}));
    EXPECT_EQ(calls[1].args, (Args{"Splash", "https://privacy", "5", "false"}));
    // The recorded name can differ from the C++ one: ShowToast is filed under "makeText".
    EXPECT_EQ(calls[2].method, "makeText");
    EXPECT_EQ(calls[2].args, (Args{"hello", "1"}));
    EXPECT_EQ(calls[3].args, (Args{"active", "1700000000123", "2", ""}));
}

TEST(ScriptedHostTest, AnswersWhatWasSetAndDefaultsOtherwise) {
    ScriptedHost host;
    EXPECT_EQ(host.GetOAID(), "");
    EXPECT_EQ(host.GetAvailableSizeForDir("/data"), -1);  // cannot tell
    EXPECT_FALSE(host.SaveReportImage("Bench", "/a.png"));

    host.SetText("getOAID", "oaid-1");
    host.SetNumber("getAvailableSizeForDir", 5'000'000'000);
    host.SetBool("saveReportImage", true);
    EXPECT_EQ(host.GetOAID(), "oaid-1");
    EXPECT_EQ(host.GetAvailableSizeForDir("/data"), 5'000'000'000);
    EXPECT_TRUE(host.SaveReportImage("Bench", "/a.png"));
    EXPECT_EQ(host.CountOf("getOAID"), 2u);
    EXPECT_EQ(host.LastCall("saveReportImage")->args, (Args{"Bench", "/a.png"}));
    EXPECT_FALSE(host.LastCall("wxshare").has_value());
}

// The call is recorded before the exception leaves, so the count is 1 even though the caller got
// no answer.
TEST(ScriptedHostTest, FailingCallIsRecordedAndThrowsHostError) {
    ScriptedHost host;
    host.Fail("initPushService", "push down");
    try {
        host.InitPushService("Splash");
        FAIL() << "no HostError";
    } catch (const HostError& error) {
        EXPECT_STREQ(error.what(), "push down");
    }
    EXPECT_EQ(host.CountOf("initPushService"), 1u);
}

TEST(ScriptedHostTest, ReactionSeesTheCallBeforeItAnswers) {
    ScriptedHost host;
    // The reaction runs before the answer is looked up, so text set inside it already answers this
    // same call.
    host.OnCall("wxAuth", [&](const HostCall& call) { host.SetText("wxAuth", "for " + call.args[0]); });
    EXPECT_EQ(host.WxAuth("Splash"), "for Splash");
}

TEST(ScriptedHostTest, InstalledHostIsCurrentAndMissingHostIsAnError) {
    EXPECT_THROW(HostBridge::Current(), HostError);
    auto host = std::make_shared<ScriptedHost>();
    HostBridge::Install(host);
    EXPECT_EQ(HostBridge::Current(), host);
    // Installing null removes the host, which also leaves none behind for later tests.
    HostBridge::Install(nullptr);
    EXPECT_THROW(HostBridge::Current(), HostError);
}

}  // namespace
}  // namespace host
