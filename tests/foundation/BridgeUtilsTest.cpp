/*
 * Checks BridgeUtils against a scripted host that records each call and can be told what to answer
 * or when to fail. A test picks a runtime platform, runs operations and then compares the returned
 * values with the recorded calls, including their arguments and order. Tables of operations with
 * their results as text let one loop cover many calls. They separate guarded operations, which
 * turn a host failure into a default and one error line, from unguarded ones, which let it
 * through. Further tests cover caching, the fixed answers in the editor and the argument order of
 * single calls.
 */
#include "app/foundation/BridgeUtils.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "app/foundation/AppInstance.h"
#include "app/foundation/TestAppConfig.h"
#include "appsupport/AppState.h"
#include "engine/core/Application.h"
#include "engine/core/Node.h"
#include "engine/io/Settings.h"
#include "host/MachineInfo.h"
#include "host/ScriptedHost.h"
#include "support/TempDir.h"

namespace ktplox {
namespace {

using engine::RuntimePlatform;
using host::HostError;
using host::ScriptedHost;
using Args = std::vector<std::string>;

// Expected answer of SystemUserAgent in the editor, where the host is not asked.
constexpr const char* DALVIK_AGENT = "Dalvik/2.1.0 (Linux; U; Android 11; M2012K11AC Build/RKQ1.200826.002)";

// A bridge operation as the table rows see it: its answer as text.
struct Operation {
    // Labels a failing row and also forms the scripted error message, so a logged line can be
    // matched to its operation.
    std::string name;
    // Must match the method name the host records, since failures, answers and call counts are all
    // keyed by it. Editor rows leave it empty because they only compare the answer.
    std::string hostMethod;
    std::function<std::string()> run;
};

// Two overloads turn results into text. A plain int would convert equally well to bool and to
// int64, making the call ambiguous, so the network type is widened explicitly with std::int64_t{}
// before it gets here.
std::string Text(bool value) { return value ? "true" : "false"; }
std::string Text(std::int64_t value) { return std::to_string(value); }

class BridgeUtilsTest : public ::testing::Test {
protected:
    // The bridge reaches its host through a global installation, so each test installs its own
    // scripted host before it runs.
    void SetUp() override { host::HostBridge::Install(_host); }
    // Runs before the fixture's members are destroyed, so the bridge lets go of this test's host
    // before the next test installs another.
    void TearDown() override { host::HostBridge::Install(nullptr); }

    static void On(RuntimePlatform platform) { engine::Application::SetPlatform(platform); }

    // Error lines of the app's logger; on the device they reach the host's log.
    std::vector<std::string> ErrorLines() const {
        std::vector<std::string> lines;
        for (const auto& call : _host->CallsTo("e")) {
            // A log call carries the tag first and the message second, so index 1 is the text.
            // at() throws if a call has fewer arguments.
            lines.push_back(call.args.at(1));
        }
        return lines;
    }

    // Host calls other than log lines.
    std::vector<std::string> HostMethods() const {
        std::vector<std::string> methods;
        for (const auto& call : _host->Calls()) {
            // Log calls are named by their level in one letter, such as "i" or "e", so a longer
            // name marks any other host call.
            if (call.method.size() > 1) {
                methods.push_back(call.method);
            }
        }
        return methods;
    }

    ktplox::testing::AppStateGuard appState;  // first: put back after everything else is gone
    TempDir _dataDir;
    std::shared_ptr<ScriptedHost> _host = std::make_shared<ScriptedHost>();
};

// The guarded operations with their defaults as text and the host call each makes.
std::vector<std::pair<Operation, std::string>> GuardedOperations() {
    // Each row pairs an operation with its fallback. Operations that return nothing answer an
    // empty string so they fit the same table. The OSVersion fallback is computed from the machine
    // running the test, while the others are constants such as "3" for the network type and "-1"
    // for the available space.
    return {
        {{"ChannelId", "getChannelId", [] { return BridgeUtils::ChannelId(); }}, ""},
        {{"SubChannelId", "getSubChannelId", [] { return BridgeUtils::SubChannelId(); }}, ""},
        {{"MobileOperator", "getMobileOperator", [] { return BridgeUtils::MobileOperator(); }}, ""},
        {{"Oaid", "getOAID", [] { return BridgeUtils::Oaid(); }}, ""},
        {{"AndroidId", "getAndroidId", [] { return BridgeUtils::AndroidId(); }}, ""},
        {{"SystemUserAgent", "getSystemUserAgent", [] { return BridgeUtils::SystemUserAgent(); }}, ""},
        {{"WebUserAgent", "getWebUserAgent", [] { return BridgeUtils::WebUserAgent(); }}, ""},
        {{"CurrentNetworkType", "getCurrentNetworkType",
          [] { return Text(std::int64_t{BridgeUtils::CurrentNetworkType()}); }},
         "3"},
        {{"OSVersion", "RELEASE", [] { return BridgeUtils::OSVersion(); }}, host::MachineInfo::OperatingSystem()},
        {{"RomVersion", "getRomVersion", [] { return BridgeUtils::RomVersion(); }}, ""},
        {{"Model", "MODEL", [] { return BridgeUtils::Model(); }}, ""},
        {{"Brand", "BRAND", [] { return BridgeUtils::Brand(); }}, ""},
        {{"Manufacturer", "MANUFACTURER", [] { return BridgeUtils::Manufacturer(); }}, ""},
        {{"Product", "PRODUCT", [] { return BridgeUtils::Product(); }}, ""},
        {{"GetProxy", "getHttpProxy", [] { return BridgeUtils::GetProxy(); }}, ""},
        {{"GetDeviceJSON", "getDeviceJSON", [] { return BridgeUtils::GetDeviceJSON(); }}, ""},
        {{"GetDeepLink", "getDeepLink", [] { return BridgeUtils::GetDeepLink(); }}, ""},
        {{"GetAppName", "getAppName", [] { return BridgeUtils::GetAppName(); }}, ""},
        {{"IsDebugBuild", "DEBUG", [] { return Text(BridgeUtils::IsDebugBuild()); }}, "false"},
        {{"WXAuth", "wxAuth", [] { return BridgeUtils::WXAuth("Splash"); }}, ""},
        {{"ShareReport", "wxshare", [] { return BridgeUtils::ShareReport("/r.png"); }}, ""},
        {{"SaveReportImage", "saveReportImage", [] { return Text(BridgeUtils::SaveReportImage("Bench", "/r.png")); }},
         "false"},
        {{"GetAvailableSpace", "getAvailableSizeForDir", [] { return Text(BridgeUtils::GetAvailableSpace("/d")); }},
         "-1"},
        {{"loadOAID", "loadOAID", [] { BridgeUtils::loadOAID(); return std::string(); }}, ""},
        {{"OpenWebView", "openWebView", [] { BridgeUtils::OpenWebView("t", "https://a"); return std::string(); }}, ""},
        {{"ShowToast", "makeText", [] { BridgeUtils::ShowToast("hi"); return std::string(); }}, ""},
        {{"CreateSSPAdRequestJSON", "createSSPRequestJSON", [] { return BridgeUtils::CreateSSPAdRequestJSON("7692"); }},
         ""},
    };
}

TEST_F(BridgeUtilsTest, OffTheDeviceGuardedOperationsAnswerDefaultsWithoutHostOrErrors) {
    // Neither device nor editor, so the answers must be the same fallbacks a failing host
    // produces.
    On(RuntimePlatform::Other);
    ::testing::internal::CaptureStderr();
    for (const auto& [operation, fallback] : GuardedOperations()) {
        EXPECT_EQ(operation.run(), fallback) << operation.name;
    }
    // An operation that tried the host, failed and then fell back would give the right answer too,
    // but it would leave an error line here.
    EXPECT_EQ(::testing::internal::GetCapturedStderr().find("/Error:"), std::string::npos);
    EXPECT_TRUE(_host->Calls().empty());
}

TEST_F(BridgeUtilsTest, HostFailureInAGuardedOperationAnswersTheDefaultAndLogsOneError) {
    On(RuntimePlatform::Device);
    for (const auto& [operation, fallback] : GuardedOperations()) {
        // The message holds the operation's name, so the check below also proves that the logged
        // text is the host's own error message.
        _host->Fail(operation.hostMethod, operation.name + " failed");
        EXPECT_EQ(operation.run(), fallback) << operation.name;
        // Exactly one call means a failure is not retried within the same operation.
        EXPECT_EQ(_host->CountOf(operation.hostMethod), 1u) << operation.name;
        EXPECT_EQ(ErrorLines(), Args{operation.name + " failed"});
        // ErrorLines reads all recorded calls, so without clearing, the next row would also see
        // this row's error line.
        _host->ClearCalls();
    }
}

TEST_F(BridgeUtilsTest, HostFailureInAnUnguardedOperationReachesTheCaller) {
    On(RuntimePlatform::Device);
    // Callers of these operations have to handle HostError themselves. The lambdas around calls
    // without a result return an empty text only to fit the Operation type.
    const std::vector<Operation> unguarded = {
        {"UpdatePrivacyState", "updatePrivacyState", [] { BridgeUtils::UpdatePrivacyState(false); return ""; }},
        {"InitBridgeAppInst", "initAppInst", [] { BridgeUtils::InitBridgeAppInst(); return ""; }},
        {"RequirePermission", "requirePermissions", [] { BridgeUtils::RequirePermission(); return ""; }},
        {"InitPushService", "initPushService", [] { BridgeUtils::InitPushService("Splash"); return ""; }},
        {"GetClipboardText", "readClipboardText", [] { return BridgeUtils::GetClipboardText(); }},
        {"SendOceanEngineLaunchEvent", "sendOceanEngineLaunchEvent",
         [] { BridgeUtils::SendOceanEngineLaunchEvent(); return ""; }},
        {"SendOceanEngineAppLog", "sendOceanEngineAppLog",
         [] { return Text(BridgeUtils::SendOceanEngineAppLog("active", 1, 0)); }},
        {"SendTencentAppLog", "sendTencentAppLog", [] { return Text(BridgeUtils::SendTencentAppLog("active", 1, 0)); }},
    };
    for (const auto& operation : unguarded) {
        _host->Fail(operation.hostMethod);
        EXPECT_THROW(operation.run(), HostError) << operation.name;
    }
    // The error is either logged by the bridge or passed on, not both: after all these throws no
    // error line exists.
    EXPECT_TRUE(ErrorLines().empty());
}

TEST_F(BridgeUtilsTest, CachedValueSticksOnlyOnceTheHostAnsweredNonEmpty) {
    On(RuntimePlatform::Device);
    // Function names can stand here without a lambda because each takes no arguments and its
    // result fits the text signature of run.
    const std::vector<Operation> cached = {
        {"ChannelId", "getChannelId", BridgeUtils::ChannelId},
        {"MobileOperator", "getMobileOperator", BridgeUtils::MobileOperator},
        {"Oaid", "getOAID", BridgeUtils::Oaid},
        {"AndroidId", "getAndroidId", BridgeUtils::AndroidId},
        {"SystemUserAgent", "getSystemUserAgent", BridgeUtils::SystemUserAgent},
        {"WebUserAgent", "getWebUserAgent", BridgeUtils::WebUserAgent},
        {"RomVersion", "getRomVersion", BridgeUtils::RomVersion},
        {"Model", "MODEL", BridgeUtils::Model},
        {"Brand", "BRAND", BridgeUtils::Brand},
        {"Manufacturer", "MANUFACTURER", BridgeUtils::Manufacturer},
        {"Product", "PRODUCT", BridgeUtils::Product},
    };
    for (const auto& operation : cached) {
        // Nothing is scripted yet, so the host answers empty text. An empty answer must not be
        // kept, or the value would stay blank after the host learns it.
        EXPECT_EQ(operation.run(), "") << operation.name;
        EXPECT_EQ(operation.run(), "") << operation.name;
        _host->SetText(operation.hostMethod, "first");
        EXPECT_EQ(operation.run(), "first") << operation.name;
        _host->SetText(operation.hostMethod, "second");
        EXPECT_EQ(operation.run(), "first") << operation.name;
        // Four reads make three host calls: two answered empty, the third returned "first" and was
        // kept, and the fourth came from the cache without seeing "second".
        EXPECT_EQ(_host->CountOf(operation.hostMethod), 3u) << operation.name;
    }
}

TEST_F(BridgeUtilsTest, EmptyReleaseIsReplacedByTheMachineDescriptionAndAskedOnce) {
    On(RuntimePlatform::Device);
    // An unscripted release text comes back empty, which selects the machine description.
    EXPECT_EQ(BridgeUtils::OSVersion(), host::MachineInfo::OperatingSystem());
    _host->SetText("RELEASE", "11");
    // Unlike the other cached values, the replacement itself is kept. The host could now answer
    // "11", but it is not asked again.
    EXPECT_EQ(BridgeUtils::OSVersion(), host::MachineInfo::OperatingSystem());
    EXPECT_EQ(_host->CountOf("RELEASE"), 1u);
}

TEST_F(BridgeUtilsTest, UncachedValuesAreAskedOnEveryRead) {
    On(RuntimePlatform::Device);
    _host->SetText("getSubChannelId", "sub");
    _host->SetNumber("getCurrentNetworkType", 1);
    _host->SetText("getAppName", "ktplox");
    // Two rounds are needed to show a missing cache, as a single read would look the same either
    // way.
    for (int read = 0; read < 2; ++read) {
        EXPECT_EQ(BridgeUtils::SubChannelId(), "sub");
        EXPECT_EQ(BridgeUtils::CurrentNetworkType(), 1);
        EXPECT_EQ(BridgeUtils::GetAppName(), "ktplox");
    }
    // The six entries in order prove that each read made its own call and that no read caused an
    // extra one.
    EXPECT_EQ(HostMethods(), (Args{"getSubChannelId", "getCurrentNetworkType", "getAppName", "getSubChannelId",
                                   "getCurrentNetworkType", "getAppName"}));
}

TEST_F(BridgeUtilsTest, EditorAnswersFixedAndTestConfigValuesWithoutTheHost) {
    On(RuntimePlatform::Editor);
    // In the editor the OAID comes from the test configuration, so it is set before the table
    // runs.
    TestAppConfig::AppConfig().OAID = "editor-oaid";
    // The host method names are empty because no row may reach the host, which the check on
    // recorded calls confirms at the end.
    const std::vector<std::pair<Operation, std::string>> answers = {
        {{"ChannelId", "", BridgeUtils::ChannelId}, "1000"},
        {{"SubChannelId", "", BridgeUtils::SubChannelId}, ""},
        {{"Oaid", "", BridgeUtils::Oaid}, "editor-oaid"},
        {{"MobileOperator", "", BridgeUtils::MobileOperator}, ""},
        {{"Brand", "", BridgeUtils::Brand}, "huawei"},
        {{"SystemUserAgent", "", BridgeUtils::SystemUserAgent}, DALVIK_AGENT},
        {{"CurrentNetworkType", "", [] { return Text(std::int64_t{BridgeUtils::CurrentNetworkType()}); }}, "3"},
        {{"SaveReportImage", "", [] { return Text(BridgeUtils::SaveReportImage("Bench", "/r.png")); }}, "true"},
        {{"GetAvailableSpace", "", [] { return Text(BridgeUtils::GetAvailableSpace("/d")); }}, "-1"},
        {{"SendOceanEngineAppLog", "", [] { return Text(BridgeUtils::SendOceanEngineAppLog("a", 1, 0)); }}, "true"},
        {{"GetAppName", "", BridgeUtils::GetAppName}, "ktplox"},
    };
    for (const auto& [operation, expected] : answers) {
        EXPECT_EQ(operation.run(), expected) << operation.name;
    }
    // Neither call returns anything to compare, so they are covered only by the empty call list
    // below.
    BridgeUtils::SendOceanEngineLaunchEvent();
    BridgeUtils::ShowToast("hi");
    EXPECT_TRUE(_host->Calls().empty());
}

// These two operations have no editor shortcut, so code that runs them in the editor still depends
// on an installed host that can answer.
TEST_F(BridgeUtilsTest, EditorStillAsksTheHostForClipboardAndTencent) {
    On(RuntimePlatform::Editor);
    _host->SetText("readClipboardText", "utm_source=a");
    _host->SetBool("sendTencentAppLog", true);
    EXPECT_EQ(BridgeUtils::GetClipboardText(), "utm_source=a");
    EXPECT_TRUE(BridgeUtils::SendTencentAppLog("a", 1, 0));
    EXPECT_EQ(HostMethods(), (Args{"readClipboardText", "sendTencentAppLog"}));
}

TEST_F(BridgeUtilsTest, EasyLoginHandsOverReceiverPrivacyAddressTimeoutAndConsentInOrder) {
    On(RuntimePlatform::Device);
    // The host receives the node by its name, not as an object, so "SplashScene" must appear as
    // the first argument.
    engine::Node* receiver = engine::Node::Create("SplashScene");
    BridgeUtils::GetEasyLoginToken(*receiver, 5);
    const auto call = _host->LastCall("getEasyLoginToken");
    // Stops the test when the call was not recorded, because the next check dereferences it.
    ASSERT_TRUE(call);
    // Arguments are recorded as text and compared by position, so swapping two of them fails. The
    // timeout 5 arrives as "5" and the consent flag as "true" or "false".
    EXPECT_EQ(call->args,
              (Args{"SplashScene", AppInstance::PrivacyURL(), "5", Text(AppInstance::IsLoginPrivacyChecked())}));
}

TEST_F(BridgeUtilsTest, AdRequestHandsOverTheExchangeIdTokenAndSlotInOrder) {
    On(RuntimePlatform::Device);
    // The token is not a parameter of the operation; the bridge reads it from the settings, so it
    // must be stored before the call.
    engine::Settings::Set(BridgeUtils::SSP_ACCESS_TOKEN_SETTING, "0123456789abcdef0123456789abcdef");
    _host->SetText("createSSPRequestJSON", R"({"slot":"7692"})");
    // The host's JSON text is handed back unchanged.
    EXPECT_EQ(BridgeUtils::CreateSSPAdRequestJSON("7692"), R"({"slot":"7692"})");
    EXPECT_EQ(_host->LastCall("createSSPRequestJSON")->args,
              (Args{"tovu-kp", "0123456789abcdef0123456789abcdef", "7692"}));
}

TEST_F(BridgeUtilsTest, AppInstanceSetUpHandsOverLoggableUidAndVersion) {
    On(RuntimePlatform::Device);
    // Set before the call because the bridge reads the flag while it builds the arguments.
    AppInstance::Loggable = true;
    BridgeUtils::InitBridgeAppInst();
    EXPECT_EQ(_host->LastCall("initAppInst")->args, (Args{"true", AppInstance::Uid(), AppInstance::AppVersion()}));
}

TEST_F(BridgeUtilsTest, LoadDeviceInfoLogsThenUpdatesConsentThenLoads) {
    On(RuntimePlatform::Device);
    BridgeUtils::LoadDeviceInfo(true);
    const auto calls = _host->Calls();
    // front() and back() on an empty list would be undefined, so the test stops here if calls are
    // missing.
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls.front().method, "i");
    // The log text spells the flag "True", while the host arguments below use lower-case "true".
    EXPECT_EQ(calls.front().args, (Args{"KT-PLOX", "load device with True"}));
    EXPECT_EQ(_host->LastCall("updatePrivacyState")->args, Args{"true"});
    EXPECT_EQ(_host->CountOf("requirePermissions"), 1u);  // granted consent asks for permissions
    // Loading must be the last call of all, after the consent update and the permission request,
    // so that the host knows the consent state when it starts to load.
    EXPECT_EQ(calls.back().method, "loadDeviceInfo");
    EXPECT_EQ(calls.back().args, Args{"true"});
}

TEST_F(BridgeUtilsTest, LoadDeviceInfoWithoutConsentAsksForNoPermissions) {
    On(RuntimePlatform::Device);
    BridgeUtils::LoadDeviceInfo(false);
    EXPECT_EQ(_host->LastCall("i")->args, (Args{"KT-PLOX", "load device with False"}));
    // Comparing the complete list shows both the order and that requirePermissions is missing.
    EXPECT_EQ(HostMethods(), (Args{"updatePrivacyState", "loadDeviceInfo"}));
}

TEST_F(BridgeUtilsTest, LoadDeviceInfoInTheEditorOnlyLogs) {
    On(RuntimePlatform::Editor);
    ::testing::internal::CaptureStderr();
    BridgeUtils::LoadDeviceInfo(true);
    // Without a device the log line goes to standard error, as tag, level and message. The host
    // therefore sees no calls at all, not even a log call.
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("KT-PLOX/Info: load device with True"), std::string::npos);
    EXPECT_TRUE(_host->Calls().empty());
}

TEST_F(BridgeUtilsTest, ToastIsTheLongToastAndItsFailureIsSwallowed) {
    On(RuntimePlatform::Device);
    BridgeUtils::ShowToast("保存失败");
    // The second argument is the duration, where "1" is Android's long toast.
    EXPECT_EQ(_host->LastCall("makeText")->args, (Args{"保存失败", "1"}));

    _host->Fail("makeText", "toast broke");
    EXPECT_NO_THROW(BridgeUtils::ShowToast("again"));
    // Swallowed for the caller does not mean silent: the host's message still ends up as an error
    // line.
    EXPECT_EQ(ErrorLines(), Args{"toast broke"});

    _host->Fail("initPushService", "push broke");
    // Contrast within the same test: a scripted failure in an unguarded operation does throw, so
    // the quiet toast is due to its guard.
    EXPECT_THROW(BridgeUtils::InitPushService("Splash"), HostError);
}

TEST_F(BridgeUtilsTest, AppLogExtIsIndentedJSONOrEmptyWhenAbsent) {
    On(RuntimePlatform::Device);
    _host->SetBool("sendOceanEngineAppLog", true);
    EXPECT_TRUE(BridgeUtils::SendOceanEngineAppLog("active_register", 1700000000123, 2));
    // With no extra data the last argument is still passed, as empty text, so the host gets four
    // arguments in both cases.
    EXPECT_EQ(_host->LastCall("sendOceanEngineAppLog")->args, (Args{"active_register", "1700000000123", "2", ""}));

    // An ordered JSON object keeps insertion order, so "b" stays ahead of "a" in the expected
    // text. A sorting type would swap them.
    const nlohmann::ordered_json ext = {{"b", 1}, {"a", "x"}};
    BridgeUtils::SendTencentAppLog("start", 5, 0, ext);
    EXPECT_EQ(_host->LastCall("sendTencentAppLog")->args,
              (Args{"start", "5", "0", "{\n  \"b\": 1,\n  \"a\": \"x\"\n}"}));
}

TEST_F(BridgeUtilsTest, PlatformLogLinesGoThroughTheHostWithTheirLevel) {
    BridgeUtils::AndroidLog('v', "KT-PLOX-NET", "line");
    // The level letter selects the host method and is not repeated among the arguments, which hold
    // only tag and message.
    EXPECT_EQ(_host->LastCall("v")->args, (Args{"KT-PLOX-NET", "line"}));
}

}  // namespace
}  // namespace ktplox
