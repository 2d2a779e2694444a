/*
 * Runs the app against a scripted host and a local API server, and takes both down in a fixed
 * order. The helpers wait by running frames of the loop with a zero time step until the server's
 * recorded requests meet a condition or real time runs out. They read the server directly, so
 * StartServer or StartTlsServer has to come first.
 */
#include "appsupport/AppTestFixture.h"

#include <filesystem>
#include <utility>

#include "app/foundation/AppInstance.h"
#include "app/startup/GuideSceneDataManager.h"
#include "engine/io/Settings.h"

namespace ktplox::testing {

void AppTestFixture::SetUp() { host::HostBridge::Install(scriptedHost); }

void AppTestFixture::TearDown() {
    // Logout and log-off start the campaign request; it ends before the server does.
    if (GuideSceneDataManager::Manager().StartLoadTime() != 0) {
        // The result is ignored on purpose of the bound alone: a campaign request that never ends
        // delays the teardown by ANSWER_WAIT but does not fail the test.
        loop.RunUntil([] { return GuideSceneDataManager::Manager().RequestDataComplete(); }, ANSWER_WAIT, 0.0);
    }
    // The server's handlers may read members of the suite, which are gone
    // before the members of this base.
    if (server) {
        server->Stop();
    }
    // Suites point the app's clock at their own members; the guard restores it only after they are gone.
    AppInstance::SetClock({});
    host::HostBridge::Install(nullptr);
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
    // Both paths replace what the caller put in options; the other options reach StartServer
    // unchanged.
    options.certPath = certificate.certPath;
    options.keyPath = certificate.keyPath;
    StartServer(std::move(options));
}

bool AppTestFixture::WaitForRequests(const std::string& path, std::size_t count, std::chrono::milliseconds limit) {
    return loop.RunUntil([&] { return server->RequestsTo(path).size() >= count; }, limit, 0.0);
}

void AppTestFixture::SettleRequests() {
    std::size_t seen = server->Requests().size();
    // Each new request starts the quiet period again, so this ends only after a full QUIET without
    // one. There is no overall limit.
    while (loop.RunUntil([&] { return server->Requests().size() != seen; }, QUIET, 0.0)) {
        seen = server->Requests().size();
    }
}

std::vector<std::string> AppTestFixture::Reports(ReportManager::Action action, std::size_t expected) {
    const auto results = [&] {
        std::vector<std::string> values;
        for (const auto& request : server->RequestsTo(ACTION_PATH)) {
            if (request.QueryValue("a1") == std::to_string(static_cast<int>(action))) {
                // The marker keeps a report without a2 apart from one whose a2 is empty.
                values.push_back(request.QueryValue("a2").value_or("<absent>"));
            }
        }
        return values;
    };
    // With expected 2, this wait ends at the second matching report and the next one watches for a
    // third, so a surplus shows in the returned list. With expected 0 only the second look runs,
    // which lets a test check that nothing was sent.
    if (expected > 0) {
        EXPECT_TRUE(loop.RunUntil([&] { return results().size() >= expected; }, ANSWER_WAIT, 0.0));
    }
    loop.RunUntil([&] { return results().size() > expected; }, QUIET, 0.0);
    return results();
}

std::string AppTestFixture::LoggedText() const {
    std::string text;
    for (const host::HostCall& call : scriptedHost->Calls()) {
        if (call.method == "v" || call.method == "i" || call.method == "e") {
            // The last argument is the logged text, so a scripted log call must carry at least
            // one.
            text += call.args.back() + "\n";
        }
    }
    return text;
}

}  // namespace ktplox::testing
