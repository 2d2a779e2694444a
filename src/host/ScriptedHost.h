#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "host/HostBridge.h"

namespace host {

// One call the app made on the host: the host's name for it and its
// arguments as text (booleans "true"/"false", numbers in decimal).
struct HostCall {
    std::string method;
    std::vector<std::string> args;
};

// The host for tests. Every call is recorded in call order under the host's
// name for it: the plug-in method names ("getOAID", "initAppInst", ...), the
// build fields ("DEBUG", "RELEASE", "MODEL", "BRAND", "MANUFACTURER",
// "PRODUCT"), "makeText" for the toast and "e" / "i" / "v" for log lines.
// A call answers what the test set for its name, else "", 0 or false (-1,
// "cannot tell", for the free space; the screen height, a window that no
// keyboard covers, for "getWindowVisibleDisplayFrame").
class ScriptedHost : public HostBridge {
public:
    void SetText(const std::string& method, std::string answer);
    void SetBool(const std::string& method, bool answer);
    void SetNumber(const std::string& method, std::int64_t answer);
    // From now on the call throws HostError(message) after being recorded.
    void Fail(const std::string& method, std::string message = "host failure");
    // Runs after the call is recorded and before it answers, e.g. to send the
    // message the real host would send.
    void OnCall(const std::string& method, std::function<void(const HostCall&)> reaction);

    // Sends a host message as the real host does (engine::SendMessage).
    void SendHostMessage(const std::string& nodeName, const std::string& method, const std::string& text);

    std::vector<HostCall> Calls() const;
    std::vector<HostCall> CallsTo(const std::string& method) const;
    std::size_t CountOf(const std::string& method) const;
    // The last call of that name; none when it was never called.
    std::optional<HostCall> LastCall(const std::string& method) const;
    void ClearCalls();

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

private:
    // Records the call, runs its scripted failure or reaction, and answers its set text.
    std::string Call(const std::string& method, std::vector<std::string> args = {});
    bool CallForBool(const std::string& method, std::vector<std::string> args = {});
    std::int64_t CallForNumber(const std::string& method, std::vector<std::string> args = {},
                               std::int64_t unscripted = 0);

    // Log lines may come from any thread.
    mutable std::mutex _mutex;
    std::vector<HostCall> _calls;
    std::map<std::string, std::string> _answers;
    std::map<std::string, std::string> _failures;
    std::map<std::string, std::function<void(const HostCall&)>> _reactions;
};

}  // namespace host
