/*
 * Holds the app's process-wide state and brings the process up. InitializeAsync runs one start-up
 * at a time: it restores the attributed channel, records the run start, settles the debug
 * switches, then sets up logging, the host, attribution and "/init". The consent answer, the
 * channel and the permission time live in AppPrefs and outlast the process; the "/init" answer is
 * also kept in memory and wins over its stored copy. Later steps read the switches, the first-run
 * flag and the channel, so the order of the start-up matters.
 */
#include "app/foundation/AppInstance.h"

#include <array>
#include <chrono>
#include <exception>

#include "app/foundation/AppLogger.h"
#include "app/foundation/AppPrefs.h"
#include "app/foundation/BridgeUtils.h"
#include "app/foundation/CryptoUtils.h"
#include "app/foundation/DataLayout.h"
#include "app/foundation/HTTPRequestManager.h"
#include "app/foundation/LocalizationManager.h"
#include "app/foundation/PostJSONDataRequest.h"
#include "app/foundation/ReportManager.h"
#include "app/foundation/TestAppConfig.h"
#include "app/track/TrackManager.h"
#include "engine/core/Application.h"
#include "engine/core/Screen.h"
#include "engine/core/Workers.h"
#include "engine/crypto/Guid.h"
#include "engine/io/DataDirectory.h"
#include "engine/io/Files.h"
#include "engine/io/Settings.h"

namespace ktplox {
namespace {

constexpr const char* LAST_REQUIRE_PERMISSION_TIME_KEY = "last-require-permission-time";
constexpr std::int64_t PERMISSION_INTERVAL_SECONDS = 86400;
constexpr float UNKNOWN_DPI = 160;
constexpr float LARGE_SCREEN_ASPECT_RATIO = 1.8888888f;
constexpr int TARGET_FRAME_RATE = 30;
constexpr const char* INIT_PATH = "/init";
constexpr const char* TEST_CONFIG_TOAST = "read test config success";

// Channels whose stores want the consent box unticked at every login.
constexpr std::array<const char*, 4> UNCHECKED_PRIVACY_CHANNELS = {
    BridgeUtils::CHANNEL_ID_OCEANENGINE, BridgeUtils::CHANNEL_ID_HUAWEI, BridgeUtils::CHANNEL_ID_OPPO,
    BridgeUtils::CHANNEL_ID_HONOR};

// While this is empty the device clock is read. CurrentTimestamp follows a replacement too,
// because it divides the millisecond value.
std::function<std::int64_t()> clockSource;

std::string NewDashlessGuid() { return engine::crypto::Guid::NewGuid().ToStringN(); }

std::string WebPage(const char* path) { return engine::Settings::GetString(AppInstance::WEB_HOST_SETTING) + path; }

// Proxy texts may carry "user:password@"; that part never reaches the log.
std::string WithoutCredentials(const std::string& address) {
    // The last '@' is taken, so a password that holds one is hidden as well: "user:p@ss@host:80"
    // becomes "***@host:80".
    const auto at = address.rfind('@');
    return at == std::string::npos ? address : "***" + address.substr(at);
}

std::string ProxyDescription(const std::optional<engine::net::HttpProxy>& proxy) {
    if (!proxy || proxy->mode == engine::net::HttpProxy::Mode::None) {
        return "none";
    }
    return proxy->mode == engine::net::HttpProxy::Mode::SystemDefault ? "system default"
                                                                      : WithoutCredentials(proxy->address);
}

// Both marks must be present, so a copied link that carries just one of them is not reported.
bool HasInstallReferrer(const std::string& text) {
    return text.find("utm_source=") != std::string::npos && text.find("utm_campaign=") != std::string::npos;
}

const char* PlatformName(engine::RuntimePlatform platform) {
    switch (platform) {
        case engine::RuntimePlatform::Device: return "Device";
        case engine::RuntimePlatform::Editor: return "Editor";
        case engine::RuntimePlatform::Other: return "Other";
    }
    return "Other";
}

std::string DescribeRect(const engine::Rect& rect) {
    return FormatText("(x:{0}, y:{1}, width:{2}, height:{3})", rect.x, rect.y, rect.width, rect.height);
}

// Set-up calls into the host that may throw: a host that refuses one must
// not keep the app from starting.
template <typename Step>
void RunHostSetupStep(const char* name, Step step) {
    try {
        step();
    } catch (const std::exception& error) {
        AppLogger::Default().Error(FormatText("{0} fail: {1}", name, error));
    }
}

bool IsOAIDChannel(const std::string& channel) {
    return channel == BridgeUtils::CHANNEL_ID_OPPO || channel == BridgeUtils::CHANNEL_ID_VIVO;
}

// The host reads device ids only with the user's consent; an agreement
// given later loads the OAID itself.
void LoadOAIDFor(const std::string& channel) {
    if (!AppInstance::IsPrivacyAgree()) {
        AppLogger::Default().Verbose("load oaid for " + channel + " waits for privacy agreement");
        return;
    }
    AppLogger::Default().Verbose("load oaid for " + channel);
    BridgeUtils::loadOAID();
}

}  // namespace

std::string AppInstance::ChannelId() { return _realChannelId.empty() ? BridgeUtils::ChannelId() : _realChannelId; }

// The member serves this run; the preference is read back into it by RunInitializeAsync at the
// next launch.
void AppInstance::SetChannelId(std::string_view channelId) {
    _realChannelId = channelId;
    AppPrefs::PutString(CHANNEL_ID_KEY, channelId);
}

std::string AppInstance::SubChannelId() { return BridgeUtils::SubChannelId(); }

// An empty stored value counts as missing. The new id is stored before it is returned, so later
// calls and launches give the same one.
std::string AppInstance::Uid() {
    std::string uid = AppPrefs::GetString(UID_KEY, "");
    if (uid.empty()) {
        uid = NewDashlessGuid();
        AppPrefs::PutString(UID_KEY, uid);
    }
    return uid;
}

std::string AppInstance::AppVersion() { return engine::Application::Version(); }
std::string AppInstance::AppName() { return BridgeUtils::GetAppName(); }
std::string AppInstance::DataDir() { return engine::DataDirectory::Path().string(); }

const std::string& AppInstance::SessionId() {
    static const std::string sessionId = NewDashlessGuid();
    return sessionId;
}

const std::string& AppInstance::PageChanceId() { return _pageChanceId; }
void AppInstance::UpdatePageChanceId() { _pageChanceId = NewDashlessGuid(); }

std::string AppInstance::LoginType() { return AppPrefs::GetString(LOGIN_TYPE_KEY, ""); }
void AppInstance::SetLoginType(std::string_view loginType) { AppPrefs::PutString(LOGIN_TYPE_KEY, loginType); }

bool AppInstance::IsFirstUser() { return _isFirstRun; }

// The read must come before the write. A second call in the same process would find the time just
// stored and turn the first-run flag off, which is why StartProcessRun guards it.
void AppInstance::RecordRunStart() {
    _isFirstRun = AppPrefs::GetLong(LAST_RUN_TIME_KEY, 0) == 0;
    AppPrefs::PutLong(LAST_RUN_TIME_KEY, CurrentTimestamp());
}

// Integer division drops the fraction: 1999 ms gives 1.
std::int64_t AppInstance::CurrentTimestamp() { return CurrentTimestampInMillseconds() / 1000; }

std::int64_t AppInstance::CurrentTimestampInMillseconds() {
    if (clockSource) {
        return clockSource();
    }
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
}

void AppInstance::SetClock(std::function<std::int64_t()> unixMilliseconds) {
    clockSource = std::move(unixMilliseconds);
}

// AppPrefs is left as it is, so stored consent, channel and run time can still be read after this
// call.
void AppInstance::ResetForTests() {
    clockSource = {};
    ProxyEnable = false;
    TestApi = false;
    Loggable = false;
    TestCampaign.reset();
    SupportedGraphicsFormat = engine::GraphicsFormat::D32_SFloat_S8_UInt;
    IsInitComplete = false;
    EnterBackgroundTime = 0;
    StartupTimeMillisecond = 0;
    _isInitialize = false;
    _isProcessRunStarted = false;
    _initializing = {};
    _realChannelId.clear();
    _isFirstRun = true;
    _initData.reset();
    _pageChanceId.clear();
    _deepLinkReceiver = {};
    _proxy.reset();
}

// A first run is undecided whatever is stored, and after that a changed version outranks the
// stored answer. With newest "4" and last shown "3" the result is VersionUpdate even if the user
// had agreed. An empty newest version, as before any "/init" answer, does not count as a change.
AppInstance::PrivacyStatus AppInstance::CurrentPrivacyStatus() {
    if (_isFirstRun) {
        return PrivacyStatus::NotDecide;
    }
    const std::string newest = NewestPrivacyVersion();
    const std::string last = AppPrefs::GetString(LAST_SHOW_PRIVAY_VERSION_KEY, "");
    AppLogger::Default().Verbose("current privacy version: " + last + ", newest version: " + newest);
    if (!newest.empty() && newest != last) {
        return PrivacyStatus::VersionUpdate;
    }
    // A stored refusal counts as decided.
    return AppPrefs::GetInt(IS_AGREE_PRIVACY_KEY, 0) == 0 ? PrivacyStatus::NotDecide : PrivacyStatus::Decide;
}

std::string AppInstance::NewestPrivacyVersion() {
    return _initData ? _initData->privacyVersion : AppPrefs::GetString(NEWEST_PRIVACY_VERSION, "");
}

// The answer does not change _isFirstRun, so this stays true after SetPrivacyAgree during a first
// run.
bool AppInstance::NeedShowPrivacy() { return _isFirstRun || CurrentPrivacyStatus() != PrivacyStatus::Decide; }

bool AppInstance::IsPrivacyAgree() { return AppPrefs::GetInt(IS_AGREE_PRIVACY_KEY, 0) == 1; }

void AppInstance::SetPrivacyAgree(bool agree) {
    // The answer and the version it belongs to are stored before any host call, so a call that
    // throws cannot lose them.
    AppPrefs::PutString(LAST_SHOW_PRIVAY_VERSION_KEY, NewestPrivacyVersion());
    AppPrefs::PutInt(IS_AGREE_PRIVACY_KEY, agree ? 1 : 2);
    if (!agree) {
        return;
    }
    BridgeUtils::loadOAID();
    try {
        RequirePermission();
    } catch (const std::exception& e) {
        // The agreement stands; a first run must still look for its referrer.
        AppLogger::Default().Error(FormatText("require permission fail: {0}", e));
    }
    if (_isFirstRun) {
        ReportInstallReferrer();
    }
}

// The listed channels get false even when an agreement is stored; elsewhere the box follows the
// stored answer.
bool AppInstance::IsLoginPrivacyChecked() {
    const std::string channel = ChannelId();
    for (const char* unchecked : UNCHECKED_PRIVACY_CHANNELS) {
        if (channel == unchecked) {
            return false;
        }
    }
    return IsPrivacyAgree();
}

// An "/init" answer without a URL leads to the built-in page, not to the stored URL, which is
// consulted only while there is no answer.
std::string AppInstance::PrivacyURL() {
    std::string url = _initData ? _initData->privacyURL : AppPrefs::GetString(NEWEST_PRIVACY_URL, "");
    return url.empty() ? WebPage(PRIVACY_PAGE_PATH) : url;
}

void AppInstance::OpenPrivacyWeb() {
    BridgeUtils::OpenWebView(LocalizationManager::Manager().GetString("privacy_statement", "隐私协议"),
                             PrivacyURL());
    ReportManager::Manager().ReportAction(ReportManager::Action::ShowPrivacy);
}

void AppInstance::OpenPermissionWeb() {
    BridgeUtils::OpenWebView(LocalizationManager::Manager().GetString("user_statement", "用户协议"),
                             WebPage(PERMISSION_PAGE_PATH));
    ReportManager::Manager().ReportAction(ReportManager::Action::ShowPermission);
}

// The window is inclusive: after a request at 1000, a call at 87400 returns and one at 87401 asks
// again. Without a stored time the last request counts as 0. A clock set back makes the difference
// negative, which also holds the request back.
void AppInstance::RequirePermission() {
    const std::int64_t last = AppPrefs::GetLong(LAST_REQUIRE_PERMISSION_TIME_KEY, 0);
    const std::int64_t now = CurrentTimestamp();
    if (now - last <= PERMISSION_INTERVAL_SECONDS) {
        return;
    }
    AppLogger::Default().Verbose("start require permission");
    // Stored before the host call, so a request that throws also uses up the interval and is not
    // repeated by the next call.
    AppPrefs::PutLong(LAST_REQUIRE_PERMISSION_TIME_KEY, now);
    BridgeUtils::RequirePermission();
}

void AppInstance::ReportInstallReferrer() {
    if (!_isFirstRun) {
        return;
    }
    try {
        const std::string text = BridgeUtils::GetClipboardText();
        if (!text.empty()) {
            // The clipboard may hold anything the user copied, so only the finding is logged.
            const bool found = HasInstallReferrer(text);
            AppLogger::Default().VerboseFormat("read clipboard text, install referrer found: {0}", found);
            if (found) {
                ReportManager::Manager().ReportInstallReferrer(text);
            }
        }
    } catch (const std::exception& e) {
        AppLogger::Default().Error(FormatText("read install referrer fail: {0}", e));
    }
}

bool AppInstance::IsDebugMode() { return BridgeUtils::IsDebugBuild(); }
bool AppInstance::IsAlphaChannel() { return ChannelId() == "aplha"; }
bool AppInstance::IsTestApiChannel() { return ChannelId() == "testapi"; }

// ProxyEnable is tested ahead of the stored choice, so switching it off takes effect at the next
// call, while switching it on again brings back the first choice without asking the host.
std::optional<engine::net::HttpProxy> AppInstance::Proxy() {
    if (!ProxyEnable) {
        return std::nullopt;
    }
    if (!_proxy) {
        const std::string text = BridgeUtils::GetProxy();
        AppLogger::Default().Verbose("default proxy: " + WithoutCredentials(text));
        using Mode = engine::net::HttpProxy::Mode;
        _proxy = text.empty() ? engine::net::HttpProxy{Mode::SystemDefault, ""}
                              : engine::net::HttpProxy{Mode::Address, text};
    }
    return _proxy;
}

engine::net::HttpClientOptions AppInstance::CreateHttpClientHandler() {
    const auto proxy = Proxy();
    AppLogger::Default().VerboseFormat("http client proxy: {0}", ProxyDescription(proxy));
    engine::net::HttpClientOptions options;
    options.followRedirects = true;
    options.decompress = true;
    options.proxy = proxy.value_or(engine::net::HttpProxy{});
    return options;
}

bool AppInstance::IsLargeScreenAspectRatio() {
    const auto area = engine::Screen::SafeArea();
    // A 1080 by 2160 area gives 2.0 and counts as large; 1080 by 1920 gives about 1.78 and does
    // not. The width test keeps an empty area from dividing by zero.
    return area.width > 0 && area.height / area.width > LARGE_SCREEN_ASPECT_RATIO;
}

float AppInstance::ScreenPixelsPerCm() {
    const float dpi = engine::Screen::Dpi();
    // At 160 dpi this is 160 / 2.54, about 63 pixels per centimetre.
    return (dpi > 0 ? dpi : UNKNOWN_DPI) / INCHES_TO_CENTIMETERS;
}

bool AppInstance::NeedShowGuide() { return !AppPrefs::GetBoolean(GUIDE_COMPLETE_KEY, false); }
void AppInstance::MarkShowGuideComplete() { AppPrefs::PutBoolean(GUIDE_COMPLETE_KEY, true); }

bool AppInstance::IsOceanEngineLaunchSend() { return AppPrefs::GetBoolean(IS_OCEAN_ENGINE_LAUNCH_SEND_KEY, false); }
void AppInstance::SetIsOceanEngineLaunchSend(bool sent) { AppPrefs::PutBoolean(IS_OCEAN_ENGINE_LAUNCH_SEND_KEY, sent); }

engine::Ref<engine::Node> AppInstance::DeepLinkReceiver() { return _deepLinkReceiver; }
void AppInstance::SetDeepLinkReceiver(engine::Ref<engine::Node> receiver) { _deepLinkReceiver = std::move(receiver); }

engine::Task<void> AppInstance::InitializeAsync() {
    if (_isInitialize) {
        return engine::CompletedTask();
    }
    // An invalid task means nothing was started yet and a faulted one means the last run threw;
    // both start a run. A task still running is handed out again, so concurrent callers wait for
    // the same work.
    if (!_initializing.IsValid() || _initializing.IsFaulted()) {
        _initializing = RunInitializeAsync();
    }
    return _initializing;
}

// The channel is restored first because ChannelId is used by the switch defaults, the log and the
// "/init" request. An exception that leaves this coroutine faults its task, and the next
// InitializeAsync call starts again from the top.
engine::Task<void> AppInstance::RunInitializeAsync() {
    _realChannelId = AppPrefs::GetString(CHANNEL_ID_KEY, "");
    engine::Application::SetTargetFrameRate(TARGET_FRAME_RATE);
    // The CPU renderer makes render targets with every depth-stencil format,
    // so the first choice always holds.
    SupportedGraphicsFormat = engine::GraphicsFormat::D32_SFloat_S8_UInt;
    AppLogger::Default().InfoFromat("support Graphics Format: {0}", engine::GraphicsFormatName(SupportedGraphicsFormat));
    StartProcessRun();
    if (engine::Application::Platform() == engine::RuntimePlatform::Editor) {
        co_await TestAppConfig::LoadAsync();
    }
    co_await InitTestConfigAsync();
    // The switches are settled only after InitTestConfigAsync, so lines logged before this point
    // go out at the level the loggers had until now.
    AppLogger::Default().SetLogEnable(Loggable);
    AppLogger::Net().SetLogEnable(Loggable);
    RunHostSetupStep("init bridge app inst", [] { BridgeUtils::InitBridgeAppInst(); });

    AppLogger::Default().InfoFromat("run in debug mode: {0}, app version: {1}", IsDebugMode(), AppVersion());
    AppLogger::Default().InfoFromat("config proxy enable: {0}, test api: {1}, loggable: {2}", ProxyEnable, TestApi,
                                    Loggable);
    AppLogger::Default().InfoFromat("current platform: {0}, screen rect: {1}, safe area: {2}",
                                    PlatformName(engine::Application::Platform()),
                                    FormatText("{0}x{1}", engine::Screen::Width(), engine::Screen::Height()),
                                    DescribeRect(engine::Screen::SafeArea()));
    AppLogger::Default().InfoFromat("is privacy grant: {0}", IsPrivacyAgree());
    AppLogger::Default().Verbose("app data dir: " + DataDir());
    AppLogger::Default().Info("channel: " + ChannelId());

    LocalizationManager::Manager().Initialize();
    co_await TrackManager::Manager().InitializeAsync();
    co_await RequestInitDataAsync();
    TrackManager::Manager().AddEventAsync(TrackManager::APP_TRACK_EVENT_ACTIVE);
    TrackManager::Manager().AddEventAsync(TrackManager::APP_TRACK_EVENT_RETENTION);
    RunHostSetupStep("update privacy state", [] { BridgeUtils::UpdatePrivacyState(IsPrivacyAgree()); });
    // Set last, so a run that throws earlier is not taken for a completed one and can be tried
    // again.
    _isInitialize = true;
}

// What must happen once per process even when a start-up is tried again:
// the first-run flag is read before the run start is overwritten, and the
// log handler is registered once.
void AppInstance::StartProcessRun() {
    if (_isProcessRunStarted) {
        return;
    }
    _isProcessRunStarted = true;
    RecordRunStart();
    engine::Application::LogMessageReceived().Add(
        [](engine::LogKind kind, const std::string& message, const std::string& stackTrace) {
            PlatformLogMessageHandler(message, stackTrace, kind);
        });
}

// Works in two layers. The build and the channel set the switches first, so a file that is
// missing, empty or does not decrypt leaves a complete set; a file that decrypts then overrides
// them one by one. The read runs on a worker while this coroutine waits.
engine::Task<void> AppInstance::InitTestConfigAsync() {
    ProxyEnable = Loggable = IsDebugMode() || IsAlphaChannel() || IsTestApiChannel();
    TestApi = IsTestApiChannel();
    const std::filesystem::path file = engine::DataDirectory::Path() / DataLayout::TEST_CONFIG_FILE;
    try {
        // Named first: GCC 12 frees a lambda temporary twice inside a co_await expression.
        auto reading = engine::RunOnWorker([file] { return engine::Files::ReadBytes(file); });
        const std::optional<engine::crypto::Bytes> bytes = co_await std::move(reading);
        if (!bytes || bytes->empty()) {
            co_return;
        }
        const std::optional<JSON> config = CryptoUtils::DecryptToJSONObject(*bytes);
        if (!config) {
            co_return;
        }
        BridgeUtils::ShowToast(TEST_CONFIG_TOAST);
        // One switch after the other: a value that does not convert keeps the
        // ones before it.
        ProxyEnable = JSONExtensions::OptBool(*config, "proxy-enable", false);
        // An absent key gives false even where the channel had switched this on. A value that
        // fails to convert skips the lines below and keeps the channel's settings for them.
        TestApi = JSONExtensions::OptBool(*config, "test-api", false);
        // Here an absent key falls back to the debug-build flag, so on the alpha and test channels
        // of a release build it turns logging off.
        Loggable = JSONExtensions::OptBool(*config, "loggable", IsDebugMode());
        TestCampaign = UserMessage::FromJSON(JSONExtensions::OptObject(*config, "test-campaign"));
    } catch (const std::exception&) {
        // A developer's file that does not read leaves the channel's switches.
    }
}

// Failures end in the log: the terms stored by an earlier run then stay in use, and a first run
// goes on with none. IsInitComplete therefore means that the request is over, not that it
// succeeded.
engine::Task<void> AppInstance::RequestInitDataAsync() {
    try {
        PostJSONDataRequest<InitData> request(INIT_PATH);
        request.Add("cid", ChannelId()).Add("client", Client).Add("devId", Uid()).Add("ver", AppVersion());
        InitData data = co_await HTTPRequestManager::Manager().RequestDataAsync(request);
        // From here on the copy in memory answers NewestPrivacyVersion and PrivacyURL; the
        // preferences serve the next launch until its own answer arrives.
        _initData = data;
        AppPrefs::PutString(NEWEST_PRIVACY_VERSION, data.privacyVersion);
        AppPrefs::PutString(NEWEST_PRIVACY_URL, data.privacyURL);
        const std::string channel = ChannelId();
        if (data.readOAID && IsOAIDChannel(channel)) {
            LoadOAIDFor(channel);
        }
        TrackManager::Manager().SetClientIP(data.ip);
    } catch (const std::exception& error) {
        AppLogger::Default().Error(FormatText("request init fail: {0}", error));
    }
    IsInitComplete = true;
}

void AppInstance::PlatformLogMessageHandler(const std::string& message, const std::string& stackTrace,
                                            engine::LogKind kind) {
    if (kind != engine::LogKind::Error && kind != engine::LogKind::Exception) {
        return;
    }
    // The line break reaches SendError as it is, while AppLogger::Write escapes it, so the log
    // keeps the error on one line.
    const std::string text = message + "\r\n" + stackTrace;
    AppLogger::Default().Error("unhandled error: " + text);
    ReportManager::Manager().SendError(text);
}

}  // namespace ktplox
