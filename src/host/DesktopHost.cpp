#include "host/DesktopHost.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/SendMessage.h"
#include "engine/io/DiskSpace.h"
#include "engine/io/Files.h"
#include "engine/io/PathSafety.h"
#include "engine/io/Settings.h"
#include "host/MachineInfo.h"

namespace host {
namespace {

constexpr const char* ALBUM_FOLDER = "ktplox";
constexpr const char* PRODUCT = "desktop";
// The one-tap answer of a phone whose carrier service is missing: as if the
// user chose another login, so the app goes on to its phone login page.
constexpr const char* EASY_LOGIN_SWITCH_OTHER_CODE = "700001";
constexpr const char* EASY_LOGIN_UNAVAILABLE = "one-tap login is not available on this device";

std::string Lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// name.png, then name-1.png, name-2.png, ...: an album never loses a picture.
std::filesystem::path FreeAlbumPath(const std::filesystem::path& dir, const std::filesystem::path& name) {
    auto candidate = dir / name;
    for (int n = 1; engine::Files::Exists(candidate); ++n) {
        candidate = dir / (name.stem().string() + "-" + std::to_string(n) + name.extension().string());
    }
    return candidate;
}

}  // namespace

DesktopHost::DesktopHost(UrlOpener opener) : _opener(std::move(opener)) {}

std::filesystem::path DesktopHost::AlbumDirectory() {
    std::filesystem::path pictures = Environment("XDG_PICTURES_DIR");
    if (!pictures.is_absolute()) {
        const std::filesystem::path home = Environment("HOME");
        if (!home.is_absolute()) {
            throw HostError("no pictures folder: HOME is not set");
        }
        pictures = home / "Pictures";
    }
    return pictures / ALBUM_FOLDER;
}

std::string DesktopHost::GetChannelId() {
    return engine::Settings::GetString(CHANNEL_SETTING, DEFAULT_CHANNEL_ID);
}
std::string DesktopHost::GetSubChannelId() { return {}; }
std::string DesktopHost::GetMobileOperator() { return {}; }
std::string DesktopHost::GetOAID() { return {}; }
std::string DesktopHost::GetAndroidId() { return MachineInfo::AppSpecificMachineId(); }

std::string DesktopHost::GetSystemUserAgent() {
    return std::string(APP_NAME) + " (" + MachineInfo::OperatingSystem() + ")";
}

std::string DesktopHost::GetWebUserAgent() { return "Mozilla/5.0 (X11; Linux " + MachineInfo::Architecture() + ")"; }

std::int32_t DesktopHost::GetCurrentNetworkType() { return NETWORK_TYPE; }
std::string DesktopHost::GetRomVersion() { return MachineInfo::DistributionName(); }
// Empty: the app then uses the system's proxy settings.
std::string DesktopHost::GetHttpProxy() { return {}; }

std::string DesktopHost::GetDeviceJSON() {
    nlohmann::ordered_json device = {
        {"platform", "linux"},
        {"model", BuildModel()},
        {"manufacturer", BuildManufacturer()},
        {"osVersion", BuildVersionRelease()},
    };
    return device.dump();
}

std::string DesktopHost::GetDeepLink() { return {}; }
std::string DesktopHost::GetAppName() { return APP_NAME; }
std::string DesktopHost::ReadClipboardText() { return {}; }
// No on-screen keyboard ever covers the window.
std::int32_t DesktopHost::WindowVisibleDisplayFrameHeight() { return engine::Screen::Height(); }

bool DesktopHost::BuildConfigDebug() { return false; }
std::string DesktopHost::BuildVersionRelease() { return MachineInfo::OsRelease(); }
std::string DesktopHost::BuildModel() { return MachineInfo::DmiField("product_name"); }
std::string DesktopHost::BuildBrand() { return Lowercase(BuildManufacturer()); }
std::string DesktopHost::BuildManufacturer() { return MachineInfo::DmiField("sys_vendor"); }
std::string DesktopHost::BuildProduct() { return PRODUCT; }

// Nothing to load, ask or set up on the desktop.
void DesktopHost::LoadOAID() {}
void DesktopHost::LoadDeviceInfo(bool) {}
void DesktopHost::UpdatePrivacyState(bool) {}
void DesktopHost::InitAppInst(bool, const std::string&, const std::string&) {}
void DesktopHost::RequirePermissions() {}

void DesktopHost::OpenWebView(const std::string&, const std::string& url) { _opener.Open(url); }

// The browser stands in for the dialog. The user record stays here: a browser
// tab is no place for tokens, and closing it is not observable, so no result
// message follows.
void DesktopHost::OpenWebViewDialog(const std::string&, const std::string& url, bool, const std::string&,
                                    const std::string&) {
    _opener.Open(url);
}

void DesktopHost::ShowToast(const std::string& text, std::int32_t duration) { _toasts.Show(text, duration); }

std::string DesktopHost::WxAuth(const std::string& receiverName) {
    engine::SendMessage(receiverName, "OnWXAuthCodeResult", nlohmann::ordered_json{{"wx_auth_code", ""}}.dump());
    return {};
}

std::string DesktopHost::WxShare(const std::string&) { return SHARING_UNAVAILABLE; }

// The copy is made at once, so the answer follows straight away. A failed
// copy is only the thrown error: the app already tells the user of a refused
// save, and a second message would tell them twice.
bool DesktopHost::SaveReportImage(const std::string& receiverName, const std::string& filePath) {
    const std::filesystem::path source = filePath;
    const auto name = source.filename();
    if (!engine::IsSafePathComponent(name.string())) {
        throw HostError("not a picture file: " + filePath);
    }
    const auto bytes = engine::Files::ReadBytes(source);
    if (!bytes) {
        throw HostError("cannot read picture " + filePath);
    }
    try {
        const auto album = AlbumDirectory();
        engine::Files::CreateDirectories(album);
        engine::Files::WriteBytes(FreeAlbumPath(album, name), *bytes);
    } catch (const engine::IOException& error) {
        throw HostError(std::string("cannot save picture: ") + error.what());
    }
    engine::SendMessage(receiverName, "OnPluginSaveImageResult", nlohmann::ordered_json{{"result", true}}.dump());
    return true;
}

std::int64_t DesktopHost::GetAvailableSizeForDir(const std::string& directory) {
    const auto bytes = engine::AvailableBytes(directory);
    if (!bytes) {
        return -1;
    }
    constexpr auto MAX = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    return static_cast<std::int64_t>(std::min(*bytes, MAX));
}

void DesktopHost::GetEasyLoginToken(const std::string& receiverName, const std::string&, std::int32_t, bool) {
    const nlohmann::ordered_json result = {
        {"code", 1},
        {"launch-success", false},
        {"token-code", EASY_LOGIN_SWITCH_OTHER_CODE},
        {"token-message", EASY_LOGIN_UNAVAILABLE},
        {"privacy-auto-checked", false},
        {"token", ""},
        {"ext", ""},
    };
    engine::SendMessage(receiverName, "OnEasyLoginTokenResult", result.dump());
}

void DesktopHost::InitPushService(const std::string& receiverName) {
    engine::SendMessage(receiverName, "OnRegisterPushServiceSuccess", DEVELOPMENT_PUSH_ID);
}

// No ad SDK: the app shows no splash ad.
std::string DesktopHost::CreateSSPRequestJSON(const std::string&, const std::string&, const std::string&) {
    return {};
}

// No reporting SDKs: nothing is handed over.
void DesktopHost::SendOceanEngineLaunchEvent() {}
bool DesktopHost::SendOceanEngineAppLog(const std::string&, std::int64_t, std::int32_t, const std::string&) {
    return false;
}
bool DesktopHost::SendTencentAppLog(const std::string&, std::int64_t, std::int32_t, const std::string&) {
    return false;
}

void DesktopHost::AndroidLog(char level, const std::string& tag, const std::string& text) {
    engine::Log::Console(tag + "/" + level + ": " + text);
    if (level != 'e') {
        return;
    }
    std::lock_guard lock(_observerMutex);
    if (_errorObserver) {
        _errorObserver(text);
    }
}

void DesktopHost::SetErrorObserver(std::function<void(const std::string&)> observer) {
    std::lock_guard lock(_observerMutex);
    _errorObserver = std::move(observer);
}

}  // namespace host
