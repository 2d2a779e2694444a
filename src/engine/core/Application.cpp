/*
 * Drives the main loop and fixes the order of work in a frame. Run binds the calling thread as the
 * main thread, then repeats Step until Quit is requested, spending spare time on posted work. Most
 * state lives in the shared engine context, which Shutdown destroys; a flag there marks a running
 * frame, so that neither Step nor Shutdown can run inside one.
 */
#include "engine/core/Application.h"

#include <chrono>
#include <utility>

#include "engine/core/MainThread.h"
#include "engine/core/Renderer.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/detail/Clock.h"
#include "engine/core/detail/EngineContext.h"

namespace engine {
namespace {

constexpr const char* PROJECT_VERSION = "0.1.0";

// Kept outside the context, so the platform and version survive Shutdown.
RuntimePlatform platform = RuntimePlatform::Device;
std::string version = PROJECT_VERSION;

// A renderer's failure is logged; the frame goes on.
void RunRenderer(Renderer* renderer, const char* what) {
    if (!renderer) {
        return;
    }
    try {
        renderer->RenderFrame();
    } catch (...) {
        Log::Exception(std::current_exception(), what);
    }
}

}  // namespace

RuntimePlatform Application::Platform() { return platform; }
void Application::SetPlatform(RuntimePlatform value) { platform = value; }

Log::Hook& Application::LogMessageReceived() { return Log::MessageReceived(); }

std::string Application::Version() { return version; }
void Application::SetVersion(std::string value) { version = std::move(value); }

std::int64_t Application::NowMilliseconds() { return detail::Clock::NowNanoseconds() / 1'000'000; }

void Application::SetTargetFrameRate(int framesPerSecond) { detail::Context().targetFrameRate = framesPerSecond; }
int Application::TargetFrameRate() { return detail::Context().targetFrameRate; }

Event<bool>& Application::FocusChanged() { return detail::Context().focusChanged; }
Event<bool>& Application::PauseChanged() { return detail::Context().pauseChanged; }

// Only sets a flag: a frame in progress runs to its end before Run leaves its loop.
void Application::Quit() { detail::Context().quitRequested = true; }
bool Application::IsQuitRequested() { return detail::Context().quitRequested; }

void Application::Run(const std::function<void()>& beforeEachFrame) {
    using Clock = std::chrono::steady_clock;
    MainThread::BindToCurrentThread();
    auto next = Clock::now();
    while (!IsQuitRequested()) {
        if (beforeEachFrame) {
            beforeEachFrame();
        }
        Step();
        int rate = TargetFrameRate();
        // A rate of zero or less means no pacing, so the next frame starts at once.
        if (rate <= 0) {
            continue;
        }
        // Counts from the previous deadline rather than from now, so small delays in waking do not
        // add up. At 60 frames per second the step is 16,666,666 ns.
        next += std::chrono::nanoseconds(1'000'000'000 / rate);
        auto now = Clock::now();
        if (next < now) {
            next = now;  // behind: start the next frame at once instead of bursting to catch up
        } else {
            RunPostedWorkUntil(next);
        }
    }
    // The quit flag lives in the context and goes with it.
    Shutdown();
}

void Application::RunPostedWorkUntil(std::chrono::steady_clock::time_point deadline) {
    // Quit is checked again after each batch, so posted work that calls it ends the wait early.
    while (!IsQuitRequested() && std::chrono::steady_clock::now() < deadline) {
        if (MainThread::WaitForWorkUntil(deadline)) {
            MainThread::RunPending();
        }
    }
}

void Application::Step() {
    auto& context = detail::Context();
    if (context.inFrame) {
        Log::Error("Application::Step called inside a frame");
        return;
    }
    context.inFrame = true;
    // One clock reading serves both the frame time and the delays, so they agree within a frame.
    auto now = detail::Clock::NowNanoseconds();
    context.time.Begin(now);
    context.input.BeginFrame();
    MainThread::RunPending();
    context.delays.FireDue(now / 1'000'000);
    context.lifecycle.RunStarts();
    // The number of fixed steps depends on the elapsed time, so a frame may run none or several,
    // up to the maximum.
    for (int steps = context.time.TakeFixedSteps(Time::FIXED_STEP_NANOSECONDS, Time::MAXIMUM_FIXED_STEPS); steps > 0;
         --steps) {
        context.lifecycle.RunFixedUpdates();
    }
    context.lifecycle.RunUpdates();
    context.routines.ResumeDue();
    context.lifecycle.RunLateUpdates();
    // Texture cameras draw after the late updates and before the end-of-frame routines, which can
    // thus use their result. The main renderer comes last, after scene loads and freeing, and
    // draws the state those leave behind.
    RunRenderer(context.textureRenderer, "texture cameras");
    context.routines.ResumeEndOfFrame();
    SceneManager::RunPendingLoads();
    context.lifecycle.FreePending();
    RunRenderer(context.renderer, "RenderFrame");
    context.inFrame = false;
}

void Application::SetRenderer(Renderer* renderer) { detail::Context().renderer = renderer; }

void Application::SetTextureRenderer(Renderer* renderer) { detail::Context().textureRenderer = renderer; }

// Returns null when there is no context.
Renderer* Application::TextureRenderer() { return detail::HasContext() ? detail::Context().textureRenderer : nullptr; }

void Application::Shutdown() {
    if (!detail::HasContext()) {
        return;
    }
    // Step still uses its reference to the context during a frame, so destroying it here would
    // leave that reference dangling.
    if (detail::Context().inFrame) {
        Log::Error("Application::Shutdown called inside a frame");
        return;
    }
    detail::DestroyContext();
}

}  // namespace engine
