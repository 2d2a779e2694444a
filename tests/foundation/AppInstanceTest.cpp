/*
 * Checks the application's static state: ids, channel, run history, privacy consent, permission
 * and clipboard requests, proxy choice and screen measures. A test sets the scene by writing
 * preferences, replacing the clock, setting engine globals or scripting host answers, then reads
 * back the result, the stored preferences or the host calls that were recorded. Because this state
 * is static, the guard and TearDown have to undo what a test changed. Many consent tests turn on
 * whether RecordRunStart has found an earlier run, so StartAgain has to come before the calls it
 * should affect.
 */
#include "app/foundation/AppInstance.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "app/foundation/AppLogger.h"
#include "app/foundation/AppPrefs.h"
#include "appsupport/AppState.h"
#include "engine/core/Application.h"
#include "engine/core/MainThread.h"
#include "engine/core/Node.h"
#include "engine/core/Screen.h"
#include "engine/io/Settings.h"
#include "host/ScriptedHost.h"
#include "support/TempDir.h"

namespace ktplox {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using Status = AppInstance::PrivacyStatus;

constexpr const char* WEB_HOST = "https://web.example.test";

class AppInstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::MainThread::BindToCurrentThread();
        engine::Application::SetPlatform(engine::RuntimePlatform::Device);
        host::HostBridge::Install(_host);
        engine::Settings::Set(AppInstance::WEB_HOST_SETTING, WEB_HOST);
    }
    void TearDown() override {
        // An empty function brings back the system clock. The one set by SetClockSeconds captures
        // the fixture, so it must not outlive it.
        AppInstance::SetClock({});
        host::HostBridge::Install(nullptr);
        engine::Settings::Unset(AppInstance::WEB_HOST_SETTING);
    }

    // A start-up after an earlier run.
    static void StartAgain() {
        // The time has to be stored before RecordRunStart, which decides from the value it finds
        // whether this is a first run and then overwrites it.
        AppPrefs::PutLong(AppInstance::LAST_RUN_TIME_KEY, 1600000000);
        AppInstance::RecordRunStart();
    }

    // Writes the preferences directly, so no host call is made as it would be by SetPrivacyAgree.
    // For granted, 0 is no answer yet, 1 is agreed and 2 is declined.
    static void StoreConsent(const std::string& newest, const std::string& lastShown, std::int32_t granted) {
        AppPrefs::PutString(AppInstance::NEWEST_PRIVACY_VERSION, newest);
        AppPrefs::PutString(AppInstance::LAST_SHOW_PRIVAY_VERSION_KEY, lastShown);
        AppPrefs::PutInt(AppInstance::IS_AGREE_PRIVACY_KEY, granted);
    }

    void SetClockSeconds(std::int64_t seconds) {
        // The clock counts in milliseconds. It reads the field at each call, so a later change of
        // the field moves the time without a new clock.
        _now = seconds * 1000;
        AppInstance::SetClock([this] { return _now; });
    }

    // Every text any logger sent to the Android log, at any level.
    std::vector<std::string> LoggedTexts() const {
        std::vector<std::string> texts;
        for (const auto& call : _host->Calls()) {
            if (call.method == "e" || call.method == "i" || call.method == "v") {
                texts.push_back(call.args.at(1));
            }
        }
        return texts;
    }

    ktplox::testing::AppStateGuard appState;  // first: put back after everything else is gone
    TempDir _dataDir;
    // Kept here as well as given to the bridge, so that a test can script answers and read the
    // recorded calls.
    std::shared_ptr<host::ScriptedHost> _host = std::make_shared<host::ScriptedHost>();
    std::int64_t _now = 0;
};

// ---- Identity and clock ----------------------------------------------------

TEST_F(AppInstanceTest, TheInstallIdIsMadeOnceAndStored) {
    // The first call makes the id and stores it; the second has to give the same one. The regex
    // must match the whole text, so exactly 32 lowercase hex digits are accepted.
    const std::string uid = AppInstance::Uid();
    EXPECT_TRUE(std::regex_match(uid, std::regex("[0-9a-f]{32}"))) << uid;
    EXPECT_EQ(AppInstance::Uid(), uid);
    EXPECT_EQ(AppPrefs::GetString(AppInstance::UID_KEY, ""), uid);
}

TEST_F(AppInstanceTest, AStoredInstallIdIsKept) {
    AppPrefs::PutString(AppInstance::UID_KEY, "fedcba9876543210fedcba9876543210");
    EXPECT_EQ(AppInstance::Uid(), "fedcba9876543210fedcba9876543210");
}

TEST_F(AppInstanceTest, TheAttributedChannelReplacesThePackagedOne) {
    // With nothing stored the host's answer is used. After SetChannelId the stored channel wins,
    // although the host would still answer 1004.
    _host->SetText("getChannelId", "1004");
    EXPECT_EQ(AppInstance::ChannelId(), "1004");
    AppInstance::SetChannelId("1013");
    EXPECT_EQ(AppInstance::ChannelId(), "1013");
    EXPECT_EQ(AppPrefs::GetString(AppInstance::CHANNEL_ID_KEY, ""), "1013");
}

TEST_F(AppInstanceTest, ChannelNamesSetTheDebugChannels) {
    struct Case {
        const char* channel;
        bool alpha;
        bool testApi;
    };
    // The match is exact: "aplha" sets the alpha flag while "alpha" is treated like any ordinary
    // channel. The cases share one state, so moving to the next channel must also clear the flag
    // set by the one before.
    for (const Case& c : {Case{"aplha", true, false}, Case{"alpha", false, false}, Case{"testapi", false, true},
                          Case{"1000", false, false}}) {
        SCOPED_TRACE(c.channel);
        AppInstance::SetChannelId(c.channel);
        EXPECT_EQ(AppInstance::IsAlphaChannel(), c.alpha);
        EXPECT_EQ(AppInstance::IsTestApiChannel(), c.testApi);
    }
}

TEST_F(AppInstanceTest, SessionAndPageChanceIds) {
    const std::string session = AppInstance::SessionId();
    EXPECT_TRUE(std::regex_match(session, std::regex("[0-9a-f]{32}"))) << session;
    EXPECT_EQ(AppInstance::SessionId(), session);

    // Unlike the session id, which is there on first use and then stays, this one is empty until
    // the first update and changes with each update.
    EXPECT_EQ(AppInstance::PageChanceId(), "");
    AppInstance::UpdatePageChanceId();
    const std::string first = AppInstance::PageChanceId();
    AppInstance::UpdatePageChanceId();
    EXPECT_TRUE(std::regex_match(first, std::regex("[0-9a-f]{32}"))) << first;
    EXPECT_NE(AppInstance::PageChanceId(), first);
    EXPECT_NE(first, session);
}

TEST_F(AppInstanceTest, TheFirstRunIsTheOneWithoutAStoredRunStart) {
    SetClockSeconds(1700000000);
    EXPECT_TRUE(AppInstance::IsFirstUser());
    // Nothing is stored yet, so this run stays the first one even though its own start time is now
    // saved. The second call finds 1700000000 and ends the first-run state.
    AppInstance::RecordRunStart();
    EXPECT_TRUE(AppInstance::IsFirstUser());
    EXPECT_EQ(AppPrefs::GetLong(AppInstance::LAST_RUN_TIME_KEY, 0), 1700000000);
    AppInstance::RecordRunStart();
    EXPECT_FALSE(AppInstance::IsFirstUser());
}

TEST_F(AppInstanceTest, TimestampsComeFromTheClock) {
    AppInstance::SetClock([] { return std::int64_t{1700000000123}; });
    // The milliseconds are cut off, not rounded into the result: 1700000000123 gives 1700000000.
    EXPECT_EQ(AppInstance::CurrentTimestamp(), 1700000000);
    EXPECT_EQ(AppInstance::CurrentTimestampInMillseconds(), 1700000000123);

    AppInstance::SetClock({});
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now).count();
    // The two clock readings are taken at different moments and may fall on either side of a full
    // second, hence the tolerance.
    EXPECT_LE(std::abs(AppInstance::CurrentTimestamp() - seconds), 2);
}

TEST_F(AppInstanceTest, FlagsAreKeptInTheirPreferences) {
    // A missing preference means the guide is still to be shown; completing it stores the text
    // "1", not a number or a bool.
    EXPECT_TRUE(AppInstance::NeedShowGuide());
    AppInstance::MarkShowGuideComplete();
    EXPECT_FALSE(AppInstance::NeedShowGuide());
    EXPECT_EQ(AppPrefs::GetString(AppInstance::GUIDE_COMPLETE_KEY, ""), "1");

    EXPECT_FALSE(AppInstance::IsOceanEngineLaunchSend());
    AppInstance::SetIsOceanEngineLaunchSend(true);
    EXPECT_TRUE(AppInstance::IsOceanEngineLaunchSend());
    // The key is written out to pin its exact spelling. A value already stored under it would not
    // be found again if the key were changed.
    EXPECT_EQ(AppPrefs::GetString("IsOceanEngineLanuchSend", ""), "1");

    EXPECT_EQ(AppInstance::LoginType(), "");
    AppInstance::SetLoginType("2");
    EXPECT_EQ(AppPrefs::GetString(AppInstance::LOGIN_TYPE_KEY, ""), "2");
    EXPECT_EQ(AppInstance::LoginType(), "2");
}

TEST_F(AppInstanceTest, TheDeepLinkReceiverReadsNullOnceItsNodeIsDestroyed) {
    EXPECT_FALSE(AppInstance::DeepLinkReceiver());
    engine::Node* node = engine::Node::Create("DeepLinkReceiver");
    // The setter takes a plain pointer, but what the getter returns follows the node's life and
    // turns null when the node is destroyed. Callers have to test it before each use.
    AppInstance::SetDeepLinkReceiver(node);
    EXPECT_EQ(AppInstance::DeepLinkReceiver().Get(), node);
    engine::Destroy(node);
    EXPECT_FALSE(AppInstance::DeepLinkReceiver());
}

// ---- Privacy consent -------------------------------------------------------

TEST_F(AppInstanceTest, BeforeStartUpTheUserIsNewAndUndecided) {
    // These values would mean "agreed to the current terms" in a later run. Without RecordRunStart
    // the user still counts as new, and that outweighs the stored answer.
    StoreConsent("2", "2", 1);
    EXPECT_TRUE(AppInstance::IsFirstUser());
    EXPECT_EQ(AppInstance::CurrentPrivacyStatus(), Status::NotDecide);
    EXPECT_TRUE(AppInstance::NeedShowPrivacy());
}

// One row of stored values with the three results expected from them. Agreement follows the stored
// answer alone: with newer terms the page must be shown again, yet an earlier yes still counts.
struct PrivacyCase {
    const char* name;
    const char* newest;
    const char* lastShown;
    std::int32_t granted;
    Status status;
    bool needShow;
    bool agree;
};

TEST_F(AppInstanceTest, PrivacyStatusOfALaterRun) {
    StartAgain();
    // The rows follow one order of checks. A known newest version that is not the last one shown
    // gives VersionUpdate whatever the answer; otherwise answer 0 gives NotDecide, and 1 or 2
    // gives Decide. An empty newest version never asks for an update, so "" against "1" with
    // answer 2 is Decide.
    const PrivacyCase cases[] = {
        {"newer terms while agreed", "3", "2", 1, Status::VersionUpdate, true, true},
        {"agreed to the current terms", "2", "2", 1, Status::Decide, false, true},
        {"declined the current terms", "2", "2", 2, Status::Decide, false, false},
        {"first run ended without an answer", "2", "", 0, Status::VersionUpdate, true, false},
        {"no version known, undecided", "", "", 0, Status::NotDecide, true, false},
        {"no version known, agreed", "", "", 1, Status::Decide, false, true},
        {"no version known, declined", "", "1", 2, Status::Decide, false, false},
        {"same version, undecided", "2", "2", 0, Status::NotDecide, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StoreConsent(c.newest, c.lastShown, c.granted);
        EXPECT_EQ(AppInstance::CurrentPrivacyStatus(), c.status);
        EXPECT_EQ(AppInstance::NeedShowPrivacy(), c.needShow);
        EXPECT_EQ(AppInstance::IsPrivacyAgree(), c.agree);
    }
}

TEST_F(AppInstanceTest, AnAnswerIsStoredForTheNewestVersion) {
    // Needed twice over: a first run would report NotDecide whatever is stored, and agreeing in it
    // would read the clipboard.
    StartAgain();
    StoreConsent("5", "4", 1);
    // Version 5 against 4 starts as VersionUpdate. The refusal stores 5 as the last version shown
    // and 2 as the answer, which turns the status into Decide and stops the page from coming back.
    AppInstance::SetPrivacyAgree(false);
    EXPECT_EQ(AppPrefs::GetString(AppInstance::LAST_SHOW_PRIVAY_VERSION_KEY, ""), "5");
    EXPECT_EQ(AppPrefs::GetInt(AppInstance::IS_AGREE_PRIVACY_KEY, 0), 2);
    EXPECT_EQ(AppInstance::CurrentPrivacyStatus(), Status::Decide);
    EXPECT_THAT(_host->Calls(), IsEmpty());  // a refusal asks the host for nothing

    // No permission request has been recorded so far, so the daily limit does not hold this one
    // back.
    AppInstance::SetPrivacyAgree(true);
    EXPECT_EQ(AppPrefs::GetInt(AppInstance::IS_AGREE_PRIVACY_KEY, 0), 1);
    EXPECT_EQ(_host->CountOf("loadOAID"), 1u);
    EXPECT_EQ(_host->CountOf("requirePermissions"), 1u);
    EXPECT_EQ(_host->CountOf("readClipboardText"), 0u);  // not the first run
}

TEST_F(AppInstanceTest, TheFirstAgreementLooksForTheInstallReferrer) {
    // There is no StartAgain here, so this is still the first run and the clipboard is read once.
    AppInstance::SetPrivacyAgree(true);
    EXPECT_EQ(_host->CountOf("readClipboardText"), 1u);
}

TEST_F(AppInstanceTest, AHostFailureAskingForPermissionsDoesNotStopTheReferrerCheck) {
    // The permission request comes before the clipboard check, so its exception must be caught in
    // between. It ends up as one error line in the Android log, and the agreement stays stored.
    _host->Fail("requirePermissions", "permission service gone");
    EXPECT_NO_THROW(AppInstance::SetPrivacyAgree(true));
    EXPECT_EQ(_host->CountOf("readClipboardText"), 1u);
    EXPECT_TRUE(AppInstance::IsPrivacyAgree());
    const auto errors = _host->CallsTo("e");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0].args.at(1), HasSubstr("permission service gone"));
}

TEST_F(AppInstanceTest, PermissionsAreAskedAtMostOnceADay) {
    const std::int64_t t = 1700000000;
    SetClockSeconds(t);
    AppInstance::RequirePermission();
    EXPECT_EQ(_host->CountOf("requirePermissions"), 1u);
    EXPECT_EQ(AppPrefs::GetLong("last-require-permission-time", 0), t);

    // More than 86400 seconds must have passed, so exactly one day is still too early. The refused
    // attempt must not store its own time either: if it did, the call one second later would be
    // refused too.
    SetClockSeconds(t + 86400);
    AppInstance::RequirePermission();
    EXPECT_EQ(_host->CountOf("requirePermissions"), 1u);

    SetClockSeconds(t + 86401);
    AppInstance::RequirePermission();
    EXPECT_EQ(_host->CountOf("requirePermissions"), 2u);
    EXPECT_EQ(AppPrefs::GetLong("last-require-permission-time", 0), t + 86401);
}

TEST_F(AppInstanceTest, AHostFailureAskingForPermissionsReachesADirectCaller) {
    // RequirePermission lets the host's exception through. Catching it is left to the caller, as
    // SetPrivacyAgree does.
    _host->Fail("requirePermissions");
    EXPECT_THROW(AppInstance::RequirePermission(), host::HostError);
}

TEST_F(AppInstanceTest, TheClipboardTextIsNeverLogged) {
    // Turned on so that verbose lines reach the host too and every level is checked for the
    // clipboard text.
    AppLogger::Default().SetLogEnable(true);
    struct Case {
        const char* clipboard;
        const char* logged;
    };
    // A link that carries utm_campaign with a value counts as a referrer. A link with only
    // utm_source does not, and neither does plain text that ends in an empty utm_campaign. The log
    // gets the verdict but no part of the text.
    const Case cases[] = {
        {"https://x.test/?utm_source=ad&utm_campaign=secret-code-77", "install referrer found: True"},
        {"https://x.test/?utm_source=ad&token=secret-code-77", "install referrer found: False"},
        {"secret-code-77 utm_campaign=", "install referrer found: False"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clipboard);
        // Drops the previous case's calls, so its log lines cannot satisfy the check for this one.
        _host->ClearCalls();
        _host->SetText("readClipboardText", c.clipboard);
        AppInstance::ReportInstallReferrer();
        const auto texts = LoggedTexts();
        EXPECT_THAT(texts, ::testing::Contains(HasSubstr(c.logged)));
        EXPECT_THAT(texts, ::testing::Each(::testing::Not(HasSubstr("secret-code-77"))));
    }
}

TEST_F(AppInstanceTest, TheReferrerCheckIsForTheFirstRunAndSurvivesHostFailures) {
    AppLogger::Default().SetLogEnable(true);
    _host->SetText("readClipboardText", "");
    AppInstance::ReportInstallReferrer();
    EXPECT_EQ(_host->CountOf("readClipboardText"), 1u);
    EXPECT_THAT(LoggedTexts(), IsEmpty());  // nothing copied, nothing to say

    _host->Fail("readClipboardText", "clipboard locked");
    EXPECT_NO_THROW(AppInstance::ReportInstallReferrer());
    ASSERT_EQ(_host->CallsTo("e").size(), 1u);
    EXPECT_THAT(_host->CallsTo("e")[0].args.at(1), HasSubstr("clipboard locked"));

    // From here on the run is not the first, so the count stays at 2: the empty read and the
    // failed one, which is recorded as well.
    StartAgain();
    AppInstance::ReportInstallReferrer();
    EXPECT_EQ(_host->CountOf("readClipboardText"), 2u);
}

TEST_F(AppInstanceTest, SomeStoresWantTheLoginConsentBoxUnticked) {
    struct Case {
        const char* channel;
        std::int32_t granted;
        bool checked;
    };
    // The first four channels leave the box unticked even for a user who has agreed. On the others
    // it follows the stored answer, and only 1 ticks it.
    const Case cases[] = {
        {"1013", 1, false}, {"1003", 1, false}, {"1007", 1, false}, {"1012", 1, false},
        {"1000", 1, true},  {"1004", 1, true},  {"1000", 2, false}, {"1000", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.channel) + " granted " + std::to_string(c.granted));
        AppInstance::SetChannelId(c.channel);
        AppPrefs::PutInt(AppInstance::IS_AGREE_PRIVACY_KEY, c.granted);
        EXPECT_EQ(AppInstance::IsLoginPrivacyChecked(), c.checked);
    }
}

TEST_F(AppInstanceTest, ThePrivacyPageIsTheAnnouncedOneElseTheBuiltInOne) {
    // With no address announced, the page is built from the web host setting and a fixed path. An
    // announced address replaces all of it, host included.
    EXPECT_EQ(AppInstance::PrivacyURL(), std::string(WEB_HOST) + "/tovu/privacy.html");
    AppPrefs::PutString(AppInstance::NEWEST_PRIVACY_URL, "https://terms.example.test/v3.html");
    EXPECT_EQ(AppInstance::PrivacyURL(), "https://terms.example.test/v3.html");
}

TEST_F(AppInstanceTest, TheTermsOpenInTheHostsWebView) {
    AppPrefs::PutString(AppInstance::NEWEST_PRIVACY_URL, "https://terms.example.test/v3.html");
    AppInstance::OpenPrivacyWeb();
    // The announced address is for the privacy page only; the permission page still comes from the
    // web host. The host receives the title first and then the address.
    AppInstance::OpenPermissionWeb();
    const auto calls = _host->CallsTo("openWebView");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_THAT(calls[0].args, ElementsAre("隐私协议", "https://terms.example.test/v3.html"));
    EXPECT_THAT(calls[1].args, ElementsAre("用户协议", std::string(WEB_HOST) + "/qestro/permission.html"));
}

// ---- Network ---------------------------------------------------------------

TEST_F(AppInstanceTest, WithoutTheProxySwitchTheClientConnectsDirectly) {
    // The host has a proxy to offer, but with the switch off it is not even asked.
    _host->SetText("getHttpProxy", "10.0.0.1:8888");
    EXPECT_FALSE(AppInstance::Proxy().has_value());
    const auto options = AppInstance::CreateHttpClientHandler();
    EXPECT_TRUE(options.followRedirects);
    EXPECT_TRUE(options.decompress);
    EXPECT_EQ(options.proxy.mode, engine::net::HttpProxy::Mode::None);
    EXPECT_EQ(_host->CountOf("getHttpProxy"), 0u);
}

TEST_F(AppInstanceTest, TheHostsProxyIsAskedOnceAndKept) {
    AppInstance::ProxyEnable = true;
    AppLogger::Default().SetLogEnable(true);
    _host->SetText("getHttpProxy", "user:secret@10.0.0.1:8888");
    const auto options = AppInstance::CreateHttpClientHandler();
    EXPECT_EQ(options.proxy.mode, engine::net::HttpProxy::Mode::Address);
    EXPECT_EQ(options.proxy.address, "user:secret@10.0.0.1:8888");
    EXPECT_TRUE(options.followRedirects);
    EXPECT_TRUE(options.decompress);

    // A changed answer has no effect after the first read. Both the client options and Proxy() use
    // the kept value, so the host is asked once in all. The client gets the address with its user
    // name and password, which must not show up in a log line.
    _host->SetText("getHttpProxy", "10.9.9.9:1");
    EXPECT_EQ(AppInstance::Proxy()->address, "user:secret@10.0.0.1:8888");
    EXPECT_EQ(_host->CountOf("getHttpProxy"), 1u);
    for (const auto& text : LoggedTexts()) {
        EXPECT_THAT(text, ::testing::Not(HasSubstr("secret")));
    }
}

TEST_F(AppInstanceTest, AnEmptyHostProxyMeansTheSystemsProxy) {
    // No answer is scripted, so the host's proxy text is empty. That gives SystemDefault, while
    // the switch being off gives None.
    AppInstance::ProxyEnable = true;
    EXPECT_EQ(AppInstance::CreateHttpClientHandler().proxy.mode, engine::net::HttpProxy::Mode::SystemDefault);
}

// ---- Screen ----------------------------------------------------------------

TEST_F(AppInstanceTest, PixelsPerCentimetreFallBackTo160Dpi) {
    // A reading of 0 means the density is unknown. The fallback gives 160 / 2.54 = 62.992126
    // pixels per centimetre; a real 254 gives exactly 100.
    engine::Screen::SetDpi(0);
    EXPECT_FLOAT_EQ(AppInstance::ScreenPixelsPerCm(), 62.992126f);
    engine::Screen::SetDpi(254);
    EXPECT_FLOAT_EQ(AppInstance::ScreenPixelsPerCm(), 100.0f);
}

TEST_F(AppInstanceTest, ALargeScreenIsTallerThan17To9) {
    struct Case {
        float width;
        float height;
        bool large;
    };
    // Height divided by width must be above 17/9, about 1.889. At a width of 1080 the limit is
    // 2040, which itself does not count, while 2160 gives 2.0 and does. A width of 0 has to give
    // false instead of an endless ratio.
    const Case cases[] = {
        {1080, 2160, true},   // 2:1
        {1080, 2340, true},   // 19.5:9
        {1080, 2040, false},  // exactly 17:9
        {1080, 1920, false},  // 16:9
        {1920, 1080, false},  // landscape
        {0, 1920, false},     // no safe area reported
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        engine::Screen::SetSafeArea({0, 0, c.width, c.height});
        EXPECT_EQ(AppInstance::IsLargeScreenAspectRatio(), c.large);
    }
}

TEST_F(AppInstanceTest, ASafeAreaInsideAWiderScreenCountsNotTheScreen) {
    // The full screen would count as large with 2400 / 1080 = 2.22, but the safe area gives only
    // 1900 / 1080 = 1.76.
    engine::Screen::SetSize(1080, 2400);
    engine::Screen::SetSafeArea({0, 200, 1080, 1900});
    EXPECT_FALSE(AppInstance::IsLargeScreenAspectRatio());
}

}  // namespace
}  // namespace ktplox
