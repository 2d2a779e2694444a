#include "appsupport/AppTestFixture.h"

#include <filesystem>
#include <utility>

#include "app/foundation/AppInstance.h"
#include "app/foundation/DecodedTextureCache.h"
#include "app/startup/GuideSceneDataManager.h"
#include "app/track/TrackManager.h"
#include "engine/io/Settings.h"

namespace ktplox::testing {

void AppTestFixture::SetUp() { host::HostBridge::Install(scriptedHost); }

void AppTestFixture::TearDown() {
    // Logout and log-off start the campaign request; it ends before the server does.
    if (GuideSceneDataManager::Manager().StartLoadTime() != 0) {
        loop.RunUntil([] { return GuideSceneDataManager::Manager().RequestDataComplete(); }, ANSWER_WAIT, 0.0);
    }
    // The server's handlers may read members of the suite, which are gone
    // before the members of this base.
    if (server) {
        server->Stop();
    }
    // Both hooks are process-wide; suites point the clock at their own members.
    AppInstance::SetClock({});
    host::HostBridge::Install(nullptr);
    DecodedTextureCache::Shared().Clear();
    TrackManager::ResetManager();
}

void AppTestFixture::StartServer(devserver::ServerOptions options) {
    server = std::make_unique<devserver::Server>(std::move(options));
    server->Start();
    engine::Settings::Set("api_host", server->BaseUrl());
}

void AppTestFixture::StartTlsServer(devserver::ServerOptions options) {
    const auto certDir = dataDir / "certs";
    std::filesystem::create_directories(certDir);
    certificate = TestCertificate::Create(certDir.string());
    options.certPath = certificate.certPath;
    options.keyPath = certificate.keyPath;
    StartServer(std::move(options));
}

bool AppTestFixture::WaitForRequests(const std::string& path, std::size_t count, std::chrono::milliseconds limit) {
    return loop.RunUntil([&] { return server->RequestsTo(path).size() >= count; }, limit, 0.0);
}

std::string AppTestFixture::LoggedText() const {
    std::string text;
    for (const host::HostCall& call : scriptedHost->Calls()) {
        if (call.method == "v" || call.method == "i" || call.method == "e") {
            text += call.args.back() + "\n";
        }
    }
    return text;
}

}  // namespace ktplox::testing
