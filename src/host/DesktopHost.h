#pragma once

#include <filesystem>
#include <functional>
#include <mutex>
#include <string>

#include "host/HostBridge.h"
#include "host/ToastBoard.h"
#include "host/UrlOpener.h"

namespace host {

// The host the desktop app runs in: a phone without SIM card, vendor
// services or reporting SDKs. Device data comes from this machine, web pages
// open in the desktop's browser, toasts wait on the board the window draws,
// album saves go to the user's pictures folder, and the vendor services
// answer as they would on a phone that lacks them: one-tap login as if the
// user chose another login, WeChat with an empty code, push with a fixed
// development id.
class DesktopHost : public HostBridge {
public:
    static constexpr const char* CHANNEL_SETTING = "channel_id";
    static constexpr const char* DEFAULT_CHANNEL_ID = "1000";
    static constexpr const char* APP_NAME = "ktplox";
    static constexpr std::int32_t NETWORK_TYPE = 3;
    static constexpr const char* SHARING_UNAVAILABLE = "sharing is not available on this device";
    static constexpr const char* DEVELOPMENT_PUSH_ID = "ktplox-desktop-development";

    explicit DesktopHost(UrlOpener opener = UrlOpener());

    // $XDG_PICTURES_DIR (or ~/Pictures) + "/ktplox".
    static std::filesystem::path AlbumDirectory();

    std::string GetChannelId() override;
    std::string GetSubChannelId() override;
    std::string GetMobileOperator() override;
    std::string GetOAID() override;
    std::string GetAndroidId() override;
    std::string GetSystemUserAgent() override;
    std::string GetWebUserAgent() override;
    std::int32_t GetCurrentNetworkType() override;
    std::string GetRomVersion() override;
    std::string GetHttpProxy() override;
    std::string GetDeviceJSON() override;
    std::string GetDeepLink() override;
    std::string GetAppName() override;
    std::string ReadClipboardText() override;
    std::int32_t WindowVisibleDisplayFrameHeight() override;

    bool BuildConfigDebug() override;
    std::string BuildVersionRelease() override;
    std::string BuildModel() override;
    std::string BuildBrand() override;
    std::string BuildManufacturer() override;
    std::string BuildProduct() override;

    void LoadOAID() override;
    void LoadDeviceInfo(bool privacyGranted) override;
    void UpdatePrivacyState(bool privacyGranted) override;
    void InitAppInst(bool loggable, const std::string& uid, const std::string& appVersion) override;
    void RequirePermissions() override;

    void OpenWebView(const std::string& title, const std::string& url) override;
    void OpenWebViewDialog(const std::string& title, const std::string& url, bool fullscreen,
                           const std::string& userJSON, const std::string& senderName) override;
    void ShowToast(const std::string& text, std::int32_t duration) override;

    std::string WxAuth(const std::string& receiverName) override;
    std::string WxShare(const std::string& filePath) override;
    bool SaveReportImage(const std::string& receiverName, const std::string& filePath) override;
    std::int64_t GetAvailableSizeForDir(const std::string& directory) override;
    void GetEasyLoginToken(const std::string& receiverName, const std::string& privacyURL,
                           std::int32_t timeoutSeconds, bool privacyChecked) override;
    void InitPushService(const std::string& receiverName) override;
    std::string CreateSSPRequestJSON(const std::string& adAppId, const std::string& adAccessToken,
                                     const std::string& adPositionId) override;

    void SendOceanEngineLaunchEvent() override;
    bool SendOceanEngineAppLog(const std::string& eventName, std::int64_t time, std::int32_t day,
                               const std::string& ext) override;
    bool SendTencentAppLog(const std::string& eventName, std::int64_t time, std::int32_t day,
                           const std::string& ext) override;

    void AndroidLog(char level, const std::string& tag, const std::string& text) override;

    const ToastBoard& Toasts() const { return _toasts; }

    // Told of every error line the app logs through the host, on the thread
    // that logs it (so it must be thread-safe); null stops telling.
    void SetErrorObserver(std::function<void(const std::string&)> observer);

private:
    UrlOpener _opener;
    ToastBoard _toasts;
    std::mutex _observerMutex;
    std::function<void(const std::string&)> _errorObserver;
};

}  // namespace host
