#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "app/foundation/ReportManager.h"
#include "appsupport/AppState.h"
#include "devserver/Server.h"
#include "engine/core/Task.h"
#include "engine/core/testing/Loop.h"
#include "host/ScriptedHost.h"
#include "support/TempDir.h"
#include "support/TestCertificate.h"

namespace ktplox::testing {

// The app on stand-ins for the platform: a fresh data directory, the manual
// loop and the scripted host installed as the host. Suites that talk to the
// API start its stand-in on loopback with StartServer or StartTlsServer.
class AppTestFixture : public ::testing::Test {
protected:
    // Real time allowed for an answer from the server's threads.
    static constexpr std::chrono::milliseconds ANSWER_WAIT{10000};
    // How long no new request must arrive before the server counts as quiet.
    static constexpr std::chrono::milliseconds QUIET{300};
    static constexpr const char* ACTION_PATH = "/action/talmorith";

    void SetUp() override;
    void TearDown() override;

    // Serves the API stand-in on loopback and points "api_host" at it.
    void StartServer(devserver::ServerOptions options = {});
    // The same over TLS with a fresh test certificate. The client trusts it
    // only once "ca_bundle" names certificate.caPath, so a suite can also see
    // an unknown authority refused.
    void StartTlsServer(devserver::ServerOptions options = {});

    // Runs frames with the clock standing still until the task ends.
    template <typename T>
    void Finish(const engine::Task<T>& task) {
        ASSERT_TRUE(loop.RunUntil([&] { return task.IsCompleted(); }, ANSWER_WAIT, 0.0)) << "no answer in time";
    }

    template <typename T>
    T Value(const engine::Task<T>& task) {
        Finish(task);
        return task.Result();
    }

    template <typename T>
    std::exception_ptr Failure(const engine::Task<T>& task) {
        Finish(task);
        std::exception_ptr failure = task.Exception();
        EXPECT_NE(failure, nullptr) << "the task succeeded";
        return failure;
    }

    // Runs frames with the clock standing still until count requests to path
    // have arrived; false on the time-out.
    bool WaitForRequests(const std::string& path, std::size_t count, std::chrono::milliseconds limit = ANSWER_WAIT);

    // Reports are sent without anyone waiting: frames run until no request
    // has arrived for a while, so every answer is back in the app.
    void SettleRequests();

    // The results (a2) of the action reports of that action that arrived,
    // after a short look for more.
    std::vector<std::string> Reports(ReportManager::Action action, std::size_t expected);

    // Every line the loggers handed to the host's log, in the order logged.
    std::string LoggedText() const;

    // First, so the services, the screen, settings and hooks are put back after everything else is gone.
    AppStateGuard appState;
    TempDir dataDir;
    engine::testing::Loop loop;
    std::shared_ptr<host::ScriptedHost> scriptedHost = std::make_shared<host::ScriptedHost>();
    TestCertificate certificate;                // made by StartTlsServer
    std::unique_ptr<devserver::Server> server;  // made by StartServer and StartTlsServer
};

}  // namespace ktplox::testing
