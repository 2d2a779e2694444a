#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/account/UserMessage.h"
#include "app/foundation/InitData.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/Task.h"
#include "engine/media/GraphicsFormat.h"
#include "engine/net/HttpClient.h"

namespace engine {
class Node;
}

namespace ktplox {

// The process-wide app state: identity, privacy consent, debug switches,
// clock and screen helpers. Static only; nothing is torn down. Main thread
// unless said otherwise.
class AppInstance {
public:
    // VersionUpdate: the newest privacy version differs from the one the
    // stored answer belongs to; Decide: an answer is stored for the current
    // version; NotDecide: first run, or no answer stored.
    enum class PrivacyStatus { VersionUpdate = 0, Decide = 1, NotDecide = 2 };

    // Preference names (AppPrefs adds the prefix).
    static constexpr const char* UID_KEY = "uid";
    static constexpr const char* CHANNEL_ID_KEY = "RealChannelId";
    static constexpr const char* LAST_RUN_TIME_KEY = "LastRunTime";
    static constexpr const char* NEWEST_PRIVACY_VERSION = "NewestPrivacyVersion";
    static constexpr const char* NEWEST_PRIVACY_URL = "NewestPrivacyURL";
    static constexpr const char* LAST_SHOW_PRIVAY_VERSION_KEY = "LastShowPrivacyVersion";
    // 0 undecided, 1 agreed, 2 declined.
    static constexpr const char* IS_AGREE_PRIVACY_KEY = "IsPrivacyGranted";
    static constexpr const char* LOGIN_TYPE_KEY = "LoginType";
    static constexpr const char* GUIDE_COMPLETE_KEY = "GuideCompleteV2";
    static constexpr const char* SAVE_IMAGE_PERMISSION_GRANTED_KEY = "save-image-permission-granted";
    static constexpr const char* IS_OCEAN_ENGINE_LAUNCH_SEND_KEY = "IsOceanEngineLanuchSend";

    static constexpr const char* DEEPLINK_ACTION_LABORATORY = "lab";
    static constexpr const char* DEEPLINK_ACTION_CAMPAIGN = "campaign";

    // The setting that names the maker's web site (scheme and host).
    static constexpr const char* WEB_HOST_SETTING = "web_host";
    static constexpr const char* PRIVACY_PAGE_PATH = "/tovu/privacy.html";
    static constexpr const char* PERMISSION_PAGE_PATH = "/qestro/permission.html";

    static constexpr const char* Client = "aphone";
    static constexpr float INCHES_TO_CENTIMETERS = 2.54f;

    // Identity.
    // The attributed channel when one was set, else the packaged one.
    static std::string ChannelId();
    static void SetChannelId(std::string_view channelId);
    static std::string SubChannelId();
    // The install id: 32 hex digits, made and stored on first use.
    static std::string Uid();
    static std::string AppVersion();
    static std::string AppName();
    static std::string DataDir();
    // A dash-less GUID fixed for this process run.
    static const std::string& SessionId();
    static const std::string& PageChanceId();
    static void UpdatePageChanceId();
    static std::string LoginType();
    static void SetLoginType(std::string_view loginType);
    static bool IsFirstUser();
    // Start-up: this is the first run when no run start was stored before;
    // then stores the current time as the last run start.
    static void RecordRunStart();

    // Unix time from the device clock, any thread.
    static std::int64_t CurrentTimestamp();
    static std::int64_t CurrentTimestampInMillseconds();
    // Replaces the device clock (Unix milliseconds); an empty function restores it.
    static void SetClock(std::function<std::int64_t()> unixMilliseconds);

    // Privacy consent.
    static PrivacyStatus CurrentPrivacyStatus();
    static std::string NewestPrivacyVersion();
    static bool NeedShowPrivacy();
    static bool IsPrivacyAgree();
    // Stores the answer for the newest version; an agreement also lets the
    // host load its ids and ask for permissions, and on the first run looks
    // for an install referrer.
    static void SetPrivacyAgree(bool agree);
    // The initial state of the consent box on the login pages.
    static bool IsLoginPrivacyChecked();
    static std::string PrivacyURL();
    static void OpenPrivacyWeb();
    static void OpenPermissionWeb();
    // Asks the host for the runtime permissions at most once a day. Host
    // failures reach the caller.
    static void RequirePermission();
    // First run only: looks at the clipboard for an install referrer.
    static void ReportInstallReferrer();

    // Debug switches.
    static bool IsDebugMode();
    static bool IsAlphaChannel();
    static bool IsTestApiChannel();
    static inline bool ProxyEnable = false;
    static inline bool TestApi = false;
    static inline bool Loggable = false;
    // The campaign popup the developer's switch file supplies.
    static inline std::optional<UserMessage> TestCampaign;

    // Network.
    // None unless ProxyEnable. Otherwise, decided on first use for the rest
    // of the process: the host's proxy, or the system's when the host names none.
    static std::optional<engine::net::HttpProxy> Proxy();
    // What the request manager's client is built with: redirects followed,
    // gzip and deflate decoded, Proxy when there is one, else a direct connection.
    static engine::net::HttpClientOptions CreateHttpClientHandler();

    // Screen and graphics.
    // The safe area is taller than 17:9.
    static bool IsLargeScreenAspectRatio();
    // 160 dpi when the platform reports none.
    static float ScreenPixelsPerCm();
    static inline engine::GraphicsFormat SupportedGraphicsFormat = engine::GraphicsFormat::D32_SFloat_S8_UInt;

    // Flags kept for other subsystems.
    static bool NeedShowGuide();
    static void MarkShowGuideComplete();
    static bool IsOceanEngineLaunchSend();
    static void SetIsOceanEngineLaunchSend(bool sent);
    static inline bool IsInitComplete = false;
    // The start-up scene's deep-link node while it lives; null once it is destroyed.
    static engine::Ref<engine::Node> DeepLinkReceiver();
    static void SetDeepLinkReceiver(engine::Ref<engine::Node> receiver);
    // Unix seconds.
    static inline std::int64_t EnterBackgroundTime = 0;
    // Unix milliseconds.
    static inline std::int64_t StartupTimeMillisecond = 0;

    // Start-up, once per process: frame rate and render-target format, the
    // first-run flag, the error report of platform errors, the debug
    // switches, logging, the host's set-up, the attribution store, "/init",
    // the "Active" and "Retention" events and the stored consent for the
    // host. A host failure of a set-up call is logged and the launch goes
    // on. Completes at once after a completed run; a call while one runs
    // joins it.
    static engine::Task<void> InitializeAsync();
    // The debug switches: from the channel, then from the developer's
    // enciphered switch file "ktplox-test.dat" when it reads. Never fails.
    static engine::Task<void> InitTestConfigAsync();
    // "/init": stores the newest privacy terms and hands the client address
    // to attribution. Never fails; IsInitComplete is set at the end either way.
    static engine::Task<void> RequestInitDataAsync();
    // Platform errors and exceptions are logged and sent as error reports;
    // other kinds are ignored.
    static void PlatformLogMessageHandler(const std::string& message, const std::string& stackTrace,
                                          engine::LogKind kind);

    // Tests only: every value above as a fresh process has it, the device
    // clock included.
    static void ResetForTests();

private:
    static engine::Task<void> RunInitializeAsync();
    static void StartProcessRun();

    static inline bool _isInitialize = false;
    static inline bool _isProcessRunStarted = false;
    static inline engine::Task<void> _initializing;
    static inline std::string _realChannelId;
    static inline bool _isFirstRun = true;
    static inline std::optional<InitData> _initData;
    static inline std::string _pageChanceId;
    static inline engine::Ref<engine::Node> _deepLinkReceiver;
    static inline std::optional<engine::net::HttpProxy> _proxy;
};

}  // namespace ktplox
