/*
 * Carries the app's questions and requests to the host application and shapes what comes back. An
 * operation first settles its editor case where it has one, then runs a small lambda on the
 * current HostBridge through Guarded, which swallows and logs failures, or Unguarded, which lets
 * them through. Cached adds a layer above Guarded for device data, filling the class's static
 * strings on first success. Pages opened in a dialog get the user's JSON only after their URL
 * passes a check against the configured hosts. LoadDeviceInfo must tell the host the privacy state
 * before it asks for device data.
 */
#include "app/foundation/BridgeUtils.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <vector>

#include "app/account/UserManager.h"
#include "app/foundation/AppInstance.h"
#include "app/foundation/AppLogger.h"
#include "app/foundation/TestAppConfig.h"
#include "engine/core/Application.h"
#include "engine/core/Node.h"
#include "engine/io/Settings.h"
#include "engine/net/UrlParts.h"
#include "host/HostBridge.h"
#include "host/MachineInfo.h"
#include "host/UrlOpener.h"

namespace ktplox {
namespace {

using engine::Application;
using engine::RuntimePlatform;
using host::HostBridge;

constexpr const char* EDITOR_SYSTEM_USER_AGENT =
    "Dalvik/2.1.0 (Linux; U; Android 11; M2012K11AC Build/RKQ1.200826.002)";
constexpr const char* EDITOR_BRAND = "huawei";
constexpr const char* EDITOR_PRODUCT_NAME = "ktplox";

// Two separate tests, not opposites: on a platform that is neither, the editor branches are passed
// over and Guarded still answers its fallback.
bool OnDevice() { return Application::Platform() == RuntimePlatform::Device; }
bool InEditor() { return Application::Platform() == RuntimePlatform::Editor; }

// Runs a step whose failure must not reach the caller: it is logged and the
// fallback answered instead.
template <typename T, typename Step>
T Catching(T fallback, Step step) {
    // The catch takes exceptions of any type, not just std::exception, and hands them to the
    // logger as an exception_ptr. The return below is reached only after a failure.
    try {
        return step();
    } catch (...) {
        AppLogger::Default().Error(std::current_exception());
    }
    return fallback;
}

template <typename Step>
void Catching(Step step) {
    // Borrows the value-returning overload with a dummy 0, so both forms share one catch block and
    // one way of logging.
    Catching(0, [&] {
        step();
        return 0;
    });
}

// A host call that answers the fallback off the device or when it fails.
template <typename T, typename Step>
T Guarded(T fallback, Step step) {
    // The platform is tested before Current() is dereferenced, so off the device no host is
    // touched and nothing is logged.
    if (!OnDevice()) {
        return fallback;
    }
    return Catching(std::move(fallback), [&] { return step(*HostBridge::Current()); });
}

template <typename Step>
void Guarded(Step step) {
    if (OnDevice()) {
        Catching([&] { step(*HostBridge::Current()); });
    }
}

// A host call whose failure is the caller's to handle.
template <typename Step>
auto Unguarded(Step step) {
    // Makes no platform test, so a current host must exist whenever this runs. Operations that
    // should do nothing in the editor have to return before they get here.
    return step(*HostBridge::Current());
}

std::string ExtText(const std::optional<nlohmann::ordered_json>& ext) { return ext ? ext->dump(2) : std::string(); }

bool IsTrustedWebPage(const std::string& url) {
    const std::optional<engine::net::UrlParts> parts = engine::net::UrlParts::Parse(url);
    if (!parts || parts->scheme != "https" || parts->hasUserInfo) {
        return false;
    }
    const std::vector<std::string> hosts = engine::Settings::GetList(BridgeUtils::TRUSTED_WEB_HOSTS_SETTING);
    return std::find(hosts.begin(), hosts.end(), parts->host) != hosts.end();
}

// The user file's JSON, which holds the tokens: for trusted pages only.
std::string UserJSONFor(const std::string& url) {
    // With no user the && stops before the URL is parsed or the settings are read.
    const std::shared_ptr<UserInfo>& user = UserManager::Manager().CurrentUser();
    return user && IsTrustedWebPage(url) ? user->LocalJSONText() : std::string();
}

// Keeps the first non-empty answer; an empty one is asked again next time.
std::string Cached(std::string& cache, std::string (HostBridge::*ask)()) {
    // Guarded's fallback is empty too, so a failed or off-device call leaves the cache open and
    // the next call tries again. The caller's static string is filled through the reference, while
    // the return value is a copy.
    if (cache.empty()) {
        cache = Guarded(std::string(), [ask](HostBridge& host) { return (host.*ask)(); });
    }
    return cache;
}

}  // namespace

// The editor's value never enters _channelId, so the cache holds nothing but host answers. The
// other cached getters with an editor branch work the same way.
std::string BridgeUtils::ChannelId() {
    return InEditor() ? TestAppConfig::AppConfig().ChannelId : Cached(_channelId, &HostBridge::GetChannelId);
}

std::string BridgeUtils::SubChannelId() {
    if (InEditor()) {
        return TestAppConfig::AppConfig().SubChannelId;
    }
    return Guarded(std::string(), [](HostBridge& host) { return host.GetSubChannelId(); });
}

std::string BridgeUtils::MobileOperator() {
    return InEditor() ? std::string() : Cached(_mobileOperator, &HostBridge::GetMobileOperator);
}

std::string BridgeUtils::Oaid() {
    return InEditor() ? TestAppConfig::AppConfig().OAID : Cached(_oaid, &HostBridge::GetOAID);
}

std::string BridgeUtils::AndroidId() {
    return InEditor() ? TestAppConfig::AppConfig().AndroidId : Cached(_androidId, &HostBridge::GetAndroidId);
}

std::string BridgeUtils::SystemUserAgent() {
    return InEditor() ? EDITOR_SYSTEM_USER_AGENT : Cached(_systemUserAgent, &HostBridge::GetSystemUserAgent);
}

std::string BridgeUtils::WebUserAgent() {
    return InEditor() ? std::string() : Cached(_webUserAgent, &HostBridge::GetWebUserAgent);
}

std::int32_t BridgeUtils::CurrentNetworkType() {
    if (InEditor()) {
        return DEFAULT_NETWORK_TYPE;
    }
    return Guarded(DEFAULT_NETWORK_TYPE, [](HostBridge& host) { return host.GetCurrentNetworkType(); });
}

// Stores the machine's description in place of an empty answer, so the host
// is asked at most once.
std::string BridgeUtils::OSVersion() {
    // Needs no editor branch, since there Guarded yields an empty text and the machine's
    // description takes its place. Once that description is stored, a host that could answer later
    // isn't asked until ResetForTests clears the field.
    if (_osver.empty()) {
        Cached(_osver, &HostBridge::BuildVersionRelease);
        if (_osver.empty()) {
            _osver = host::MachineInfo::OperatingSystem();
        }
    }
    return _osver;
}

// Without an editor branch, the editor gets Guarded's empty fallback, which isn't kept.
std::string BridgeUtils::RomVersion() { return Cached(_romVersion, &HostBridge::GetRomVersion); }

std::string BridgeUtils::Model() { return InEditor() ? std::string() : Cached(_model, &HostBridge::BuildModel); }

std::string BridgeUtils::Brand() { return InEditor() ? EDITOR_BRAND : Cached(_brand, &HostBridge::BuildBrand); }

std::string BridgeUtils::Manufacturer() {
    return InEditor() ? std::string() : Cached(_manufacturer, &HostBridge::BuildManufacturer);
}

std::string BridgeUtils::Product() {
    return InEditor() ? std::string() : Cached(_product, &HostBridge::BuildProduct);
}

std::string BridgeUtils::GetProxy() {
    if (InEditor()) {
        return {};
    }
    return Guarded(std::string(), [](HostBridge& host) { return host.GetHttpProxy(); });
}

std::string BridgeUtils::GetDeviceJSON() {
    return Guarded(std::string(), [](HostBridge& host) { return host.GetDeviceJSON(); });
}

std::string BridgeUtils::GetDeepLink() {
    if (InEditor()) {
        return {};
    }
    return Guarded(std::string(), [](HostBridge& host) { return host.GetDeepLink(); });
}

std::string BridgeUtils::GetAppName() {
    if (InEditor()) {
        return EDITOR_PRODUCT_NAME;
    }
    return Guarded(std::string(), [](HostBridge& host) { return host.GetAppName(); });
}

std::string BridgeUtils::GetClipboardText() {
    return Unguarded([](HostBridge& host) { return host.ReadClipboardText(); });
}

std::int32_t BridgeUtils::WindowVisibleDisplayFrameHeight() {
    return Unguarded([](HostBridge& host) { return host.WindowVisibleDisplayFrameHeight(); });
}

bool BridgeUtils::IsDebugBuild() {
    if (InEditor()) {
        return false;
    }
    return Guarded(false, [](HostBridge& host) { return host.BuildConfigDebug(); });
}

void BridgeUtils::loadOAID() {
    Guarded([](HostBridge& host) { host.LoadOAID(); });
}

// In the editor this ends before UpdatePrivacyState, so neither the host nor
// AppInstance::RequirePermission is called.
void BridgeUtils::LoadDeviceInfo(bool privacyGranted) {
    AppLogger::Default().Info(std::string("load device with ") + (privacyGranted ? "True" : "False"));
    if (InEditor()) {
        return;
    }
    // Must come before the load, so the host knows the user's choice when it gathers data. This
    // call is unguarded: if it throws, the load below is skipped and the caller sees the
    // exception, whereas a failure of the load itself is only logged.
    UpdatePrivacyState(privacyGranted);
    Guarded([privacyGranted](HostBridge& host) { host.LoadDeviceInfo(privacyGranted); });
}

void BridgeUtils::UpdatePrivacyState(bool privacyGranted) {
    Unguarded([privacyGranted](HostBridge& host) { host.UpdatePrivacyState(privacyGranted); });
    // Reached only if the host took the new state without throwing, so permissions aren't
    // requested after a failed update. Withdrawing consent requests nothing.
    if (privacyGranted) {
        AppInstance::RequirePermission();
    }
}

void BridgeUtils::InitBridgeAppInst() {
    Unguarded([](HostBridge& host) {
        host.InitAppInst(AppInstance::Loggable, AppInstance::Uid(), AppInstance::AppVersion());
    });
}

void BridgeUtils::RequirePermission() {
    Unguarded([](HostBridge& host) { host.RequirePermissions(); });
}

void BridgeUtils::OpenWebView(const std::string& title, const std::string& url) {
    if (InEditor()) {
        // Uses Catching directly because Guarded would skip the step off the device. The title has
        // no use here, as only the URL is opened.
        Catching([&] { host::UrlOpener().Open(url); });
        return;
    }
    Guarded([&](HostBridge& host) { host.OpenWebView(title, url); });
}

void BridgeUtils::OpenWebViewDialog(const std::string& title, const std::string& url, bool fullscreen,
                                    const engine::Node& sender) {
    if (InEditor()) {
        return;
    }
    // UserJSONFor runs inside the guarded step, so an exception while it builds the JSON is logged
    // and the dialog isn't opened. The sender's name is what the host addresses its later messages
    // to.
    Guarded([&](HostBridge& host) { host.OpenWebViewDialog(title, url, fullscreen, UserJSONFor(url), sender.name()); });
}

void BridgeUtils::ShowToast(const std::string& message) {
    // Logged ahead of the editor check, so with verbose logging on the text can still be seen
    // where no toast appears.
    AppLogger::Default().Verbose("show toast: " + message);
    if (InEditor()) {
        return;
    }
    Guarded([&](HostBridge& host) { host.ShowToast(message, TOAST_DURATION); });
}

std::string BridgeUtils::WXAuth(const std::string& receiverName) {
    return Guarded(std::string(), [&](HostBridge& host) { return host.WxAuth(receiverName); });
}

std::string BridgeUtils::ShareReport(const std::string& filePath) {
    return Guarded(std::string(), [&](HostBridge& host) { return host.WxShare(filePath); });
}

// The phone's host picks the receiver of its later answer itself; the
// desktop stand-in answers the node named here.
bool BridgeUtils::SaveReportImage(const std::string& receiverName, const std::string& filePath) {
    if (InEditor()) {
        return true;
    }
    return Guarded(false, [&](HostBridge& host) { return host.SaveReportImage(receiverName, filePath); });
}

std::int64_t BridgeUtils::GetAvailableSpace(const std::string& directory) {
    if (InEditor()) {
        return UNKNOWN_AVAILABLE_SPACE;
    }
    // The fallback is -1 and not 0, so callers can tell an unknown amount from a full disk.
    return Guarded(UNKNOWN_AVAILABLE_SPACE,
                   [&](HostBridge& host) { return host.GetAvailableSizeForDir(directory); });
}

void BridgeUtils::GetEasyLoginToken(const engine::Node& receiver, std::int32_t timeoutSeconds) {
    // The answer is addressed by name, so the receiver must still exist under the same name when
    // it arrives. The privacy URL and the check box state are read at the moment of the call, and
    // only on the device.
    Guarded([&](HostBridge& host) {
        host.GetEasyLoginToken(receiver.name(), AppInstance::PrivacyURL(), timeoutSeconds,
                               AppInstance::IsLoginPrivacyChecked());
    });
}

std::string BridgeUtils::CreateSSPAdRequestJSON(const std::string& adPositionId) {
    // Both settings are read inside the guarded step, so a failure while reading them also ends as
    // a logged error and an empty text.
    return Guarded(std::string(), [&](HostBridge& host) {
        return host.CreateSSPRequestJSON(engine::Settings::GetString(SSP_APP_ID_SETTING),
                                         engine::Settings::GetString(SSP_ACCESS_TOKEN_SETTING), adPositionId);
    });
}

void BridgeUtils::InitPushService(const std::string& receiverName) {
    Unguarded([&](HostBridge& host) { host.InitPushService(receiverName); });
}

void BridgeUtils::SendOceanEngineLaunchEvent() {
    if (InEditor()) {
        return;
    }
    Unguarded([](HostBridge& host) { host.SendOceanEngineLaunchEvent(); });
}

bool BridgeUtils::SendOceanEngineAppLog(const std::string& eventName, std::int64_t time, std::int32_t day,
                                        const std::optional<nlohmann::ordered_json>& ext) {
    // The editor counts the event as delivered without asking the host. Elsewhere the host's own
    // answer is returned, and an exception passes to the caller.
    if (InEditor()) {
        return true;
    }
    return Unguarded([&](HostBridge& host) { return host.SendOceanEngineAppLog(eventName, time, day, ExtText(ext)); });
}

bool BridgeUtils::SendTencentAppLog(const std::string& eventName, std::int64_t time, std::int32_t day,
                                    const std::optional<nlohmann::ordered_json>& ext) {
    return Unguarded([&](HostBridge& host) { return host.SendTencentAppLog(eventName, time, day, ExtText(ext)); });
}

void BridgeUtils::AndroidLog(char level, const std::string& tag, const std::string& text) {
    // Goes around Catching, which would report a failure through AppLogger and so log from within
    // a logging call.
    Unguarded([&](HostBridge& host) { host.AndroidLog(level, tag, text); });
}

void BridgeUtils::ResetForTests() {
    // Lists the cached fields by address. A new cached field has to be added here too, or its
    // answer from one test's host would carry over into the next test.
    for (std::string* answer : {&_channelId, &_mobileOperator, &_oaid, &_androidId, &_systemUserAgent, &_webUserAgent,
                                &_osver, &_romVersion, &_model, &_brand, &_manufacturer, &_product}) {
        answer->clear();
    }
}

}  // namespace ktplox
