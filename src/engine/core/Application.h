#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Event.h"
#include "engine/core/Log.h"

namespace engine {

class Renderer;

enum class RuntimePlatform { Device, Editor, Other };

// The application: its platform facts and the frame loop. One frame runs, in
// this order: (0) the input fed since the last frame becomes current, (1)
// main-thread work posted since the last frame, (2) due delays, (3) Start of
// components not yet started, (3a) the fixed steps: for every whole
// Time::fixedDeltaTime (0.02 s) of scaled time since the last step, at most
// Time::MAXIMUM_FIXED_STEPS a frame (a longer backlog is dropped),
// FixedUpdate of the started components in Update's order (rigid bodies
// apply the moves asked of them there), (4) Update, (5) routines whose wait
// is over, (6) LateUpdate, (6a) the texture renderer, (7) end-of-frame waits, scene loads and deferred
// destruction, (8) rendering when a renderer is attached. Between two frames
// the real-time loop runs main-thread work as soon as it is posted (step (1)
// of the next frame then finds less to do), so a completion never sits idle
// until the next frame; Time keeps the last frame's values meanwhile.
class Application {
public:
    // Device unless set otherwise (a host is present).
    static RuntimePlatform Platform();
    static void SetPlatform(RuntimePlatform platform);

    // The platform log hook: (kind, message, stack text), raised on the main thread.
    static Log::Hook& LogMessageReceived();

    static std::string Version();
    static void SetVersion(std::string version);

    // The application clock in milliseconds: steady real time since the
    // process first read it in the app, the manual clock in tests. Any thread.
    static std::int64_t NowMilliseconds();

    // Frames per second the real-time loop aims at (30 until set); 0 or less runs unpaced.
    static void SetTargetFrameRate(int framesPerSecond);
    static int TargetFrameRate();

    // Raised on the main thread by the platform: focus true when the app's
    // window gains it, false when it loses it; pause true when the app goes
    // to the background (minimised), false when it comes back.
    static Event<bool>& FocusChanged();
    static Event<bool>& PauseChanged();

    // Ends Run after the current frame.
    static void Quit();
    static bool IsQuitRequested();

    // Runs frames at the target frame rate until Quit, then shuts down.
    // beforeEachFrame runs ahead of every frame (a window feeds its input there).
    static void Run(const std::function<void()>& beforeEachFrame = {});

    // Runs main-thread work as it is posted, work posted by that work
    // included, until the deadline or a quit request. A loop of the
    // platform's own (the window's) calls it between its frames.
    static void RunPostedWorkUntil(std::chrono::steady_clock::time_point deadline);

    // Runs one frame at the clock's current time.
    static void Step();

    // Not owned; null detaches. Step 8 calls it once per frame.
    static void SetRenderer(Renderer* renderer);
    // Not owned; null detaches. Draws what cameras film into their target
    // textures, once per frame right after LateUpdate (6a), so end-of-frame
    // waits and step 8 see this frame's pictures.
    static void SetTextureRenderer(Renderer* renderer);
    static Renderer* TextureRenderer();

    // Destroys every node (OnDisable, OnDestroy), stops the routines and
    // drops pending delays and scene loads (their awaiters are not resumed).
    // The next use of the engine starts a fresh context. Not inside a frame.
    static void Shutdown();
};

}  // namespace engine
