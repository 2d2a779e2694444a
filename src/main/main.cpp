// ktplox: the app in a desktop window, or headless running a script.
//   ktplox [--size WxH] [--scene NAME]
//   ktplox --headless --script FILE --shots DIR [--size WxH] [--scene NAME]
// A headless run exits 0 when every line of the script held; otherwise it
// prints FILE:LINE: why, and exits 1. Bad arguments exit 2.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/foundation/SceneNavigationUtils.h"
#include "app/scenes/AppScenes.h"
#include "engine/core/MainThread.h"
#include "engine/core/testing/Loop.h"
#include "engine/io/Files.h"
#include "engine/net/HttpClient.h"
#include "host/DesktopHost.h"
#include "main/ControlsTestScene.h"
#include "main/DesktopSession.h"
#include "main/DesktopWindow.h"
#include "main/HeadlessScript.h"
#include "main/LaunchOptions.h"
#include "main/RoomTestScene.h"

// fontconfig (parsing its configuration) and D-Bus (behind SDL's video)
// lose a few bytes once a process; sanitizer builds should not fail on that.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libdbus-1.so\n"; }

namespace {

constexpr int EXIT_BAD_ARGUMENTS = 2;

// Every scene the program can open by name: the app's, and the test pages
// of the toolkit and the 3-D scenes.
void RegisterScenes() {
    ktplox::scenes::RegisterAppScenes();
    ktplox::ControlsTestScene::Register();
    ktplox::RoomTestScene::Register();
}

std::string FirstScene(const ktplox::LaunchOptions& options) {
    return options.scene.empty() ? ktplox::SceneNavigationUtils::SPLASH_SCENE_NAME : options.scene;
}

int RunWindow(const ktplox::LaunchOptions& options) {
    engine::MainThread::BindToCurrentThread();
    RegisterScenes();
    ktplox::DesktopSession session(options.width, options.height, FirstScene(options));
    ktplox::DesktopWindow window(session, options.width, options.height);
    window.Run();
    return EXIT_SUCCESS;
}

// Requests the app sent (reports, uploads, pictures fetched ahead) end
// before the process does, so none exits with its answer on the way, and the
// work they start settles. Frames go on meanwhile, for work that waits on
// the clock.
void SettleRequests(engine::testing::Loop& loop) {
    constexpr auto QUIET = std::chrono::seconds(3);
    constexpr auto LIMIT = std::chrono::seconds(60);
    constexpr auto REPLY_WAIT = std::chrono::milliseconds(5);
    const auto deadline = std::chrono::steady_clock::now() + LIMIT;
    auto lastWork = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < deadline) {
        if (engine::MainThread::WaitForWork(REPLY_WAIT) || engine::net::HttpClient::TransfersInFlight() > 0) {
            lastWork = std::chrono::steady_clock::now();
        } else if (std::chrono::steady_clock::now() - lastWork >= QUIET) {
            return;
        }
        loop.Step(1, ktplox::HeadlessScript::FRAME_SECONDS);
    }
}

int RunHeadless(const ktplox::LaunchOptions& options) {
    auto text = engine::Files::ReadText(options.script);
    if (!text) {
        std::fprintf(stderr, "ktplox: cannot read the script %s\n", options.script.c_str());
        return EXIT_FAILURE;
    }
    ktplox::HeadlessScript script(*text, options.shots);
    // The manual clock starts a fresh application, so the scenes are registered after it.
    engine::testing::Loop loop;
    RegisterScenes();
    std::optional<ktplox::ScriptFailure> failure;
    {
        ktplox::DesktopSession session(options.width, options.height, FirstScene(options));
        session.Host().SetErrorObserver([&script](const std::string& error) { script.ReportError(error); });
        failure = script.Run(loop);
        SettleRequests(loop);
        session.Host().SetErrorObserver(nullptr);
    }
    if (failure) {
        std::fprintf(stderr, "%s:%d: %s\n", options.script.c_str(), failure->line, failure->reason.c_str());
        return EXIT_FAILURE;
    }
    std::printf("%s: every line held\n", options.script.c_str());
    return EXIT_SUCCESS;
}

}  // namespace

int main(int argc, char** argv) {
    ktplox::LaunchOptions options;
    try {
        options = ktplox::LaunchOptions::Parse(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::invalid_argument& error) {
        std::fprintf(stderr, "ktplox: %s\n", error.what());
        return EXIT_BAD_ARGUMENTS;
    }
    try {
        return options.headless ? RunHeadless(options) : RunWindow(options);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "ktplox: %s\n", error.what());
        return EXIT_FAILURE;
    }
}
