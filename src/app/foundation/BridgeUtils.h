#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace engine {
class Node;
}

namespace ktplox {

// The app's only way into the host application.
//
// Guarded operations never throw: off the device, or when the host call
// fails, they answer their default (a failure is logged as an Error on
// AppLogger::Default; the off-device case is not). Unguarded operations
// (UpdatePrivacyState, InitBridgeAppInst, RequirePermission, InitPushService,
// GetClipboardText, WindowVisibleDisplayFrameHeight and, outside the editor,
// the SendOceanEngine* / SendTencentAppLog hand-overs) let a host failure
// reach the caller.
// In the editor several operations answer fixed values or TestAppConfig's.
//
// Answers that come later arrive as host messages to the node whose name was
// passed:
//   GetEasyLoginToken  -> OnEasyLoginTokenResult  {"code", "launch-success", "token-code",
//                         "token-message", "privacy-auto-checked", "token", "ext"}
//   WXAuth             -> OnWXAuthCodeResult      {"wx_auth_code"}
//   InitPushService    -> OnRegisterPushServiceSuccess  (the registration id, plain text)
//   OpenWebViewDialog  -> OnWebViewDialogResult   {"type": "close-dialog", "result", "url"}
//                         OnDeepLinkMessage       {"type": "deeplink", "from": "web-dialog", "action", "url"}
//   SaveReportImage    -> OnPluginSaveImageResult {"result"}; the phone's host picks the
//                         receiver, the desktop stand-in answers the named node
// Deep links arriving while the app runs come as OnDeepLinkMessage {"action", "parameter"}
// to the deep-link receiver without any call asking for them.
//
// Main thread only.
class BridgeUtils {
public:
    static constexpr const char* ANDROID_BRIDGE_CLASS_NAME = "com.kestrimora.plox.core.bridge.HostBridge";
    static constexpr const char* ANDROID_PLUGIN_BRIDGE_CLASS_NAME = "com.kestrimora.plox.core.bridge.PluginBridge";
    static constexpr const char* ANDROID_BUILD_CLASS_NAME = "android.os.Build";
    static constexpr const char* BRIDGET_MESSAGE_TYPE_CLOSE_DIALOG = "close-dialog";
    static constexpr const char* BRIDGE_MESSAGE_TYPE_DEEPLINK = "deeplink";
    // The hosts (lower-case names, no scheme or port) whose pages may
    // receive the user's tokens.
    static constexpr const char* TRUSTED_WEB_HOSTS_SETTING = "trusted_web_hosts";
    static constexpr const char* SSP_APP_ID_SETTING = "ssp_app_id";
    static constexpr const char* SSP_ACCESS_TOKEN_SETTING = "ssp_access_token";

    static constexpr const char* CHANNEL_ID_OFFCIAL = "1000";
    static constexpr const char* CHANNEL_ID_TEST = "1001";
    static constexpr const char* CHANNEL_ID_YINYONGBAO = "1002";
    static constexpr const char* CHANNEL_ID_HUAWEI = "1003";
    static constexpr const char* CHANNEL_ID_VIVO = "1004";
    static constexpr const char* CHANNEL_ID_XIAOMI = "1006";
    static constexpr const char* CHANNEL_ID_OPPO = "1007";
    static constexpr const char* CHANNEL_ID_BAIDU = "1009";
    static constexpr const char* CHANNEL_ID_360 = "1010";
    static constexpr const char* CHANNEL_ID_HONOR = "1012";
    static constexpr const char* CHANNEL_ID_OCEANENGINE = "1013";
    static constexpr const char* CHANNEL_ID_IOS = "2001";
    static constexpr const char* CHANNEL_ID_ZHANWAI = "3001";

    // "token-code" of OnEasyLoginTokenResult.
    static constexpr const char* EASY_LOGIN_CODE_CANCEL = "700000";
    static constexpr const char* EASY_LOGIN_CODE_SWITCH_OTHER = "700001";

    // Long toast.
    static constexpr std::int32_t TOAST_DURATION = 1;
    static constexpr std::int32_t DEFAULT_NETWORK_TYPE = 3;
    static constexpr std::int64_t UNKNOWN_AVAILABLE_SPACE = -1;

    // Device and channel data; guarded unless said otherwise. The cached ones
    // keep the first non-empty answer for the rest of the process.
    static std::string ChannelId();         // cached
    static std::string SubChannelId();
    static std::string MobileOperator();    // cached
    static std::string Oaid();              // cached
    static std::string AndroidId();         // cached
    static std::string SystemUserAgent();   // cached
    static std::string WebUserAgent();      // cached
    static std::int32_t CurrentNetworkType();
    static std::string OSVersion();         // cached; the machine's OS description when the host has none
    static std::string RomVersion();        // cached
    static std::string Model();             // cached
    static std::string Brand();             // cached
    static std::string Manufacturer();      // cached
    static std::string Product();           // cached
    static std::string GetProxy();
    static std::string GetDeviceJSON();
    static std::string GetDeepLink();
    static std::string GetAppName();
    static std::string GetClipboardText();  // unguarded
    // Pixels of the player's window that the on-screen keyboard leaves
    // visible. Unguarded.
    static std::int32_t WindowVisibleDisplayFrameHeight();
    static bool IsDebugBuild();

    // Actions and requests.
    static void loadOAID();
    static void LoadDeviceInfo(bool privacyGranted);
    static void UpdatePrivacyState(bool privacyGranted);  // unguarded
    static void InitBridgeAppInst();                      // unguarded
    static void RequirePermission();                      // unguarded
    static void OpenWebView(const std::string& title, const std::string& url);
    // The page gets the current user's JSON (its tokens included) only when
    // it is an https page of a host listed in TRUSTED_WEB_HOSTS_SETTING;
    // any other page, and every page without a logged-in user, gets "".
    // Guarded; nothing in the editor.
    static void OpenWebViewDialog(const std::string& title, const std::string& url, bool fullscreen,
                                  const engine::Node& sender);
    static void ShowToast(const std::string& message);
    static std::string WXAuth(const std::string& receiverName);
    // "" on success, else the host's failure text.
    static std::string ShareReport(const std::string& filePath);
    static bool SaveReportImage(const std::string& receiverName, const std::string& filePath);
    // Free bytes, -1 when unknown.
    static std::int64_t GetAvailableSpace(const std::string& directory);
    static void GetEasyLoginToken(const engine::Node& receiver, std::int32_t timeoutSeconds);
    // The ad exchange's request body for the slot, made by the host from the
    // app's id and access token at the exchange (settings SSP_APP_ID_SETTING
    // and SSP_ACCESS_TOKEN_SETTING). Guarded, "" by default.
    static std::string CreateSSPAdRequestJSON(const std::string& adPositionId);
    static void InitPushService(const std::string& receiverName);  // unguarded

    // Hand-over to the reporting SDKs; unguarded outside the editor. The ext
    // object goes to the host as dump(2) text, "" when absent.
    static void SendOceanEngineLaunchEvent();
    static bool SendOceanEngineAppLog(const std::string& eventName, std::int64_t time, std::int32_t day,
                                      const std::optional<nlohmann::ordered_json>& ext = std::nullopt);
    static bool SendTencentAppLog(const std::string& eventName, std::int64_t time, std::int32_t day,
                                  const std::optional<nlohmann::ordered_json>& ext = std::nullopt);

    // android.util.Log "e", "i" or "v" with the tag and the text. Any thread;
    // a host failure reaches the caller.
    static void AndroidLog(char level, const std::string& tag, const std::string& text);

    // Tests only: forgets the host's answers, so the next host is asked again.
    static void ResetForTests();

private:
    // The host's answers, kept once non-empty; never cleared in the app.
    static inline std::string _channelId;
    static inline std::string _mobileOperator;
    static inline std::string _oaid;
    static inline std::string _androidId;
    static inline std::string _systemUserAgent;
    static inline std::string _webUserAgent;
    static inline std::string _osver;
    static inline std::string _romVersion;
    static inline std::string _model;
    static inline std::string _brand;
    static inline std::string _manufacturer;
    static inline std::string _product;
};

}  // namespace ktplox
