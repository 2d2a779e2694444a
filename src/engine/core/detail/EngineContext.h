#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Task.h"
#include "engine/core/detail/DelayScheduler.h"
#include "engine/core/detail/FrameTime.h"
#include "engine/core/detail/InputState.h"
#include "engine/core/detail/Lifecycle.h"
#include "engine/core/detail/RoutineScheduler.h"

namespace engine {
class Renderer;
}

namespace engine::detail {

struct SceneState {
    std::unique_ptr<Scene> active = std::make_unique<Scene>("");
    std::unique_ptr<Scene> persistent = std::make_unique<Scene>("DontDestroyOnLoad");
    std::map<std::string, SceneManager::Builder, std::less<>> builders;
    std::vector<std::pair<std::string, TaskCompletionSource<void>>> pendingLoads;
    Event<Scene&> loaded;

    // The active scene first.
    std::array<Scene*, 2> Loaded() const { return {active.get(), persistent.get()}; }
};

// Everything one run of the application holds. The members are declared so
// that, destroyed in reverse, routines end before the nodes they belong to.
class EngineContext {
public:
    EngineContext();

    // Destroys every node with its callbacks and stops every routine, while
    // this context is still the current one.
    void TearDown();

    FrameTime time;
    InputState input;
    Lifecycle lifecycle;
    SceneState scenes;
    RoutineScheduler routines;
    DelayScheduler delays;
    Event<bool> focusChanged;
    Event<bool> pauseChanged;
    Renderer* renderer = nullptr;
    Renderer* textureRenderer = nullptr;
    int targetFrameRate = 30;
    bool quitRequested = false;
    bool inFrame = false;
};

// The current context, created on first use (main thread).
EngineContext& Context();
bool HasContext();
void DestroyContext();

}  // namespace engine::detail
