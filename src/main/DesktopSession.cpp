#include "main/DesktopSession.h"

#include "engine/core/Application.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/ui/PangoTextMeasurer.h"
#include "engine/ui/TextMeasurer.h"
#include "host/DesktopHost.h"

namespace ktplox {
namespace {

// Installed before anything else of the session is made, so the API
// stand-in's log line and the first scene already find the host.
std::shared_ptr<host::DesktopHost> InstallHost() {
    auto desktop = std::make_shared<host::DesktopHost>();
    engine::Application::SetPlatform(engine::RuntimePlatform::Device);
    host::HostBridge::Install(desktop);
    return desktop;
}

}  // namespace

DesktopSession::DesktopSession(int width, int height, const std::string& firstScene) : _host(InstallHost()) {
    engine::TextMeasurer::Install(std::make_shared<engine::PangoTextMeasurer>());
    SetScreenSize(width, height);
    engine::Application::SetRenderer(&_frames);
    engine::SceneManager::LoadScene(firstScene);
}

DesktopSession::~DesktopSession() {
    engine::Application::SetRenderer(nullptr);
    engine::Application::Shutdown();
    engine::TextMeasurer::Install(nullptr);
    host::HostBridge::Install(nullptr);
}

void DesktopSession::SetScreenSize(int width, int height) {
    engine::Screen::SetSize(width, height);
    engine::Screen::SetSafeArea({0, 0, static_cast<float>(width), static_cast<float>(height)});
}

}  // namespace ktplox
