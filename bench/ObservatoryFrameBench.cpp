// One frame of the laboratory's experiment bench as the app builds it, with
// the stand-in's first specimen in the eyepiece: the control panel, the
// optics, the dials, the guide and the room at work, the canvases' layout and
// the pointer routing included. The eyepiece's render into the slice texture
// and the compositor's drawing are left out (no renderer is attached).
// "Hold" keeps a focus button pressed, turning the focus every frame; "Idle"
// is the same bench untouched.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>

#include "app/account/UserManager.h"
#include "app/foundation/AppInstance.h"
#include "app/foundation/AppPrefs.h"
#include "app/foundation/SceneNavigationUtils.h"
#include "app/laboratory/EyepieceController.h"
#include "app/laboratory/ObservatoryUIPanelController.h"
#include "app/laboratory/SpecimenManager.h"
#include "app/scenes/AppScenes.h"
#include "devserver/Server.h"
#include "engine/core/Input.h"
#include "engine/core/SceneManager.h"
#include "engine/core/testing/Loop.h"
#include "engine/io/Settings.h"
#include "engine/ui/RectTransform.h"
#include "host/HostBridge.h"
#include "host/ScriptedHost.h"

namespace {

namespace fs = std::filesystem;
using namespace ktplox;

constexpr const char* PHONE = "13912345678";
constexpr const char* SMS_CODE = "246810";
constexpr auto ANSWER_WAIT = std::chrono::seconds(20);

devserver::ServerOptions Options() {
    devserver::ServerOptions options;
    options.accounts.smsCode = SMS_CODE;
    return options;
}

struct Bench {
    fs::path dir = fs::temp_directory_path() / ("ktplox-observatory-bench-" + std::to_string(::getpid()));
    std::shared_ptr<host::ScriptedHost> host = std::make_shared<host::ScriptedHost>();
    devserver::Server server{Options()};
    engine::testing::Loop loop;
    ObservatoryUIPanelController* panel = nullptr;

    Bench() {
        fs::create_directories(dir);
        engine::Settings::Set("data_dir", dir.string());
        host->SetText("getChannelId", "1000");
        host->SetText("getDeviceJSON", R"({"model":"bench"})");
        host::HostBridge::Install(host);
        server.Start();
        engine::Settings::Set("api_host", server.BaseUrl());
        AppPrefs::PutInt(AppInstance::IS_AGREE_PRIVACY_KEY, 1);
        AppInstance::MarkShowGuideComplete();
        scenes::RegisterAppScenes();
        SpecimenManager::Manager().Initialize();
        LogIn();
        engine::SceneManager::LoadScene(SceneNavigationUtils::OBSERVATORY_SCENE_NAME);
        loop.Step(2);
        auto* observatory = engine::SceneManager::ActiveScene().Find("ExperimentBench/Observatory");
        panel = observatory->GetComponent<ObservatoryUIPanelController>();
        Await([&] { return panel->eyepieceController->sliceSprite->sprite() != nullptr; }, "the slice never showed");
    }

    ~Bench() {
        server.Stop();
        host::HostBridge::Install(nullptr);
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    void Await(const std::function<bool()>& done, const char* failure) {
        // The slice loads behind the specimen icons, which take their pauses on the app clock.
        if (!loop.RunUntil(done, ANSWER_WAIT, 0.01)) {
            throw std::runtime_error(failure);
        }
    }

    template <typename T>
    T Value(const engine::Task<T>& task) {
        Await([&] { return task.IsCompleted(); }, "no answer from the stand-in");
        return task.Result();
    }

    void LogIn() {
        UserManager& users = UserManager::Manager();
        Value(users.RequestVerifyCodeAsync(PHONE));
        auto user = Value(users.LoginAsync(PHONE, SMS_CODE));
        const auto load = SpecimenManager::Manager().LoadAsync(user);
        Await([&] { return load.IsCompleted(); }, "the specimen list never came");
    }

    static glm::vec2 CentreOf(const PanelControl& control) {
        engine::Rect area = engine::ui::RectTransform::Of(control.node()).ScreenRect();
        return {area.x + area.width / 2, area.y + area.height / 2};
    }

    void Press(const PanelControl& control) {
        engine::Input::PushPointer({engine::PointerInput::Kind::Down, 0, CentreOf(control)});
        loop.Step();
    }
    void Release(const PanelControl& control) {
        engine::Input::PushPointer({engine::PointerInput::Kind::Up, 0, CentreOf(control)});
        loop.Step();
    }
};

Bench& TheBench() {
    static Bench bench;
    return bench;
}

void BM_ObservatoryFrameHoldingAFocusButton(benchmark::State& state) {
    Bench& bench = TheBench();
    PanelControl* held = bench.panel->clockwiseControl.Get();
    PanelControl* other = bench.panel->couterClockwiseControl.Get();
    const KnobOperationController& dial = *bench.panel->knobOperationController;
    double turned = 0;
    bench.Press(*held);
    for (auto _ : state) {
        const float before = dial.CurrentAngle();
        bench.loop.Step();
        turned += std::abs(dial.CurrentAngle() - before);
        // At the end of its travel the button disarms itself: the other one turns back.
        if (!held->Interactable()) {
            state.PauseTiming();
            bench.Release(*held);
            std::swap(held, other);
            bench.Press(*held);
            state.ResumeTiming();
        }
    }
    bench.Release(*held);
    // Shows that the held button really turns the dial in the timed frames.
    state.counters["degrees_per_frame"] = benchmark::Counter(turned, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ObservatoryFrameHoldingAFocusButton)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly();

void BM_ObservatoryFrameIdle(benchmark::State& state) {
    Bench& bench = TheBench();
    for (auto _ : state) {
        bench.loop.Step();
    }
}
BENCHMARK(BM_ObservatoryFrameIdle)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly();

}  // namespace
