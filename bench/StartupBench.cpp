// What a start-up waits for, through the real frame loop: reading the switch
// file on a worker and the "/init" request to the API stand-in on loopback,
// one after the other as the start-up awaits them. These are the steps of
// AppInstance::InitializeAsync that may run again in one process (the rest
// run once per process). At the app's 30 frames a second each completion
// would otherwise wait for the next frame; "fps" 0 runs the loop unpaced,
// the floor the paced figure is held against.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "app/foundation/AppInstance.h"
#include "devserver/Server.h"
#include "engine/core/Application.h"
#include "engine/core/MainThread.h"
#include "engine/core/Task.h"
#include "engine/io/Settings.h"
#include "host/HostBridge.h"
#include "host/ScriptedHost.h"

namespace {

namespace fs = std::filesystem;
using ktplox::AppInstance;

struct Fixture {
    fs::path dir = fs::temp_directory_path() / ("ktplox-startup-bench-" + std::to_string(::getpid()));
    devserver::Server server{devserver::ServerOptions{}};

    Fixture() {
        fs::create_directories(dir);
        engine::Settings::Set("data_dir", dir.string());
        host::HostBridge::Install(std::make_shared<host::ScriptedHost>());
        server.Start();
        engine::Settings::Set("api_host", server.BaseUrl());
    }
    ~Fixture() {
        server.Stop();
        host::HostBridge::Install(nullptr);
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
};

void BM_StartupSteps(benchmark::State& state) {
    static Fixture fixture;
    auto steps = []() -> engine::Task<void> {
        co_await AppInstance::InitTestConfigAsync();
        co_await AppInstance::RequestInitDataAsync();
        engine::Application::Quit();
    };
    engine::Task<void> running;
    for (auto _ : state) {
        AppInstance::IsInitComplete = false;
        engine::Application::SetTargetFrameRate(static_cast<int>(state.range(0)));
        engine::MainThread::Post([&] { running = steps(); });
        engine::Application::Run();
        if (!AppInstance::IsInitComplete) {
            state.SkipWithError("the start-up steps did not finish");
            break;
        }
    }
}
BENCHMARK(BM_StartupSteps)->ArgName("fps")->Arg(30)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
