#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace host {

// Any failure of a host call: the host refused it, a service behind it failed,
// or no host is installed.
class HostError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The host application the app runs inside: device and channel data, web
// views, toasts, the vendor services (one-tap login, WeChat, push), the album,
// the clipboard and the reporting SDKs. One method per host call; the
// comment names the call on the host's side. Every method may throw
// HostError. Answers that come later (login tokens, authorisation codes, push
// ids, dialog results) arrive as engine::SendMessage to the node whose name
// the call passed.
//
// The process has one current host, installed at start-up (DesktopHost in the
// app, ScriptedHost in tests). Calls are made on the main thread, except
// AndroidLog, which any thread may call.
class HostBridge {
public:
    virtual ~HostBridge() = default;

    static void Install(std::shared_ptr<HostBridge> host);
    // Throws HostError("no host") when none is installed.
    static std::shared_ptr<HostBridge> Current();

    // Device and channel data.
    virtual std::string GetChannelId() = 0;             // PluginBridge "getChannelId"
    virtual std::string GetSubChannelId() = 0;          // PluginBridge "getSubChannelId"
    virtual std::string GetMobileOperator() = 0;        // PluginBridge "getMobileOperator"
    virtual std::string GetOAID() = 0;                  // HostBridge "getOAID"
    virtual std::string GetAndroidId() = 0;             // HostBridge "getAndroidId"
    virtual std::string GetSystemUserAgent() = 0;       // HostBridge "getSystemUserAgent"
    virtual std::string GetWebUserAgent() = 0;          // HostBridge "getWebUserAgent"
    virtual std::int32_t GetCurrentNetworkType() = 0;   // HostBridge "getCurrentNetworkType"
    virtual std::string GetRomVersion() = 0;            // HostBridge "getRomVersion"
    virtual std::string GetHttpProxy() = 0;             // HostBridge "getHttpProxy"
    virtual std::string GetDeviceJSON() = 0;            // HostBridge "getDeviceJSON"
    virtual std::string GetDeepLink() = 0;              // PluginBridge "getDeepLink"
    virtual std::string GetAppName() = 0;               // PluginBridge "getAppName"
    virtual std::string ReadClipboardText() = 0;        // PluginBridge "readClipboardText"
    // Height in pixels of the part of the player's window left visible (by
    // the on-screen keyboard, for one): the running activity's player view,
    // "getWindowVisibleDisplayFrame" into a new android.graphics.Rect, its "height".
    virtual std::int32_t WindowVisibleDisplayFrameHeight() = 0;

    // Build configuration and platform build fields.
    virtual bool BuildConfigDebug() = 0;                // BuildConfig.DEBUG
    virtual std::string BuildVersionRelease() = 0;      // android.os.Build$VERSION.RELEASE
    virtual std::string BuildModel() = 0;               // android.os.Build.MODEL
    virtual std::string BuildBrand() = 0;               // android.os.Build.BRAND
    virtual std::string BuildManufacturer() = 0;        // android.os.Build.MANUFACTURER
    virtual std::string BuildProduct() = 0;             // android.os.Build.PRODUCT

    // Consent, identity and permissions.
    virtual void LoadOAID() = 0;                                     // HostBridge "loadOAID"
    virtual void LoadDeviceInfo(bool privacyGranted) = 0;            // HostBridge "loadDeviceInfo"
    virtual void UpdatePrivacyState(bool privacyGranted) = 0;        // PluginBridge "updatePrivacyState"
    virtual void InitAppInst(bool loggable, const std::string& uid,
                             const std::string& appVersion) = 0;     // PluginBridge "initAppInst"
    virtual void RequirePermissions() = 0;                           // PluginBridge "requirePermissions"

    // Web views. A dialog answers OnWebViewDialogResult / OnDeepLinkMessage to senderName.
    virtual void OpenWebView(const std::string& title, const std::string& url) = 0;  // HostBridge "openWebView"
    virtual void OpenWebViewDialog(const std::string& title, const std::string& url, bool fullscreen,
                                   const std::string& userJSON,
                                   const std::string& senderName) = 0;             // HostBridge "openWebViewDialog"

    // android.widget.Toast "makeText"(text, duration) then "show"; duration 1 is the long toast.
    virtual void ShowToast(const std::string& text, std::int32_t duration) = 0;

    // Vendor services.
    virtual std::string WxAuth(const std::string& receiverName) = 0;    // PluginBridge "wxAuth" -> OnWXAuthCodeResult
    virtual std::string WxShare(const std::string& filePath) = 0;       // PluginBridge "wxshare": "" or failure text
    // PluginBridge "saveReportImage"(filePath) -> OnPluginSaveImageResult. The phone's host takes the
    // path only and picks the receiver itself; the stand-ins are told the node the app names.
    virtual bool SaveReportImage(const std::string& receiverName, const std::string& filePath) = 0;
    // PluginBridge "getAvailableSizeForDir": free bytes, -1 when unknown.
    virtual std::int64_t GetAvailableSizeForDir(const std::string& directory) = 0;
    // PluginBridge "getEasyLoginToken" -> OnEasyLoginTokenResult to receiverName.
    virtual void GetEasyLoginToken(const std::string& receiverName, const std::string& privacyURL,
                                   std::int32_t timeoutSeconds, bool privacyChecked) = 0;
    virtual void InitPushService(const std::string& receiverName) = 0;  // PluginBridge "initPushService"
    virtual std::string CreateSSPRequestJSON(const std::string& adAppId, const std::string& adAccessToken,
                                             const std::string& adPositionId) = 0;  // HostBridge "createSSPRequestJSON"

    // Reporting SDKs inside the host.
    virtual void SendOceanEngineLaunchEvent() = 0;  // PluginBridge "sendOceanEngineLaunchEvent"
    virtual bool SendOceanEngineAppLog(const std::string& eventName, std::int64_t time, std::int32_t day,
                                       const std::string& ext) = 0;  // PluginBridge "sendOceanEngineAppLog"
    virtual bool SendTencentAppLog(const std::string& eventName, std::int64_t time, std::int32_t day,
                                   const std::string& ext) = 0;      // PluginBridge "sendTencentAppLog"

    // android.util.Log "e" / "i" / "v". Any thread.
    virtual void AndroidLog(char level /* 'e', 'i', 'v' */, const std::string& tag, const std::string& text) = 0;
};

}  // namespace host
