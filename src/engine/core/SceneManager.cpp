/*
 * Replaces the active scene by name while the persistent scene stays loaded beside it. LoadScene
 * destroys the old roots and runs the registered builder at once; LoadSceneAsync only queues the
 * name, and RunPendingLoads later does the load and settles its task. All of them share the scene
 * state in the engine context.
 */
#include "engine/core/SceneManager.h"

#include <stdexcept>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/detail/EngineContext.h"

namespace engine {
namespace {

detail::SceneState& State() { return detail::Context().scenes; }

std::invalid_argument NotRegistered(const std::string& name) {
    return std::invalid_argument("Scene \"" + name + "\" is not registered");
}

}  // namespace

void SceneManager::RegisterScene(std::string name, Builder builder) {
    State().builders.insert_or_assign(std::move(name), std::move(builder));
}

bool SceneManager::IsSceneRegistered(std::string_view name) { return State().builders.contains(name); }

void SceneManager::LoadScene(const std::string& name) {
    auto& state = State();
    auto it = state.builders.find(name);
    if (it == state.builders.end()) {
        // Thrown before anything is destroyed, so an unknown name leaves the current scene as it
        // is.
        throw NotRegistered(name);
    }
    auto builder = it->second;  // the builder may register scenes itself
    Scene& old = *state.active;
    // Destroy detaches the root, which moves the next one to index 0. Roots that callbacks create
    // meanwhile join this same scene and are destroyed too.
    while (old.rootCount() > 0) {
        Destroy(old.GetRoot(0));
    }
    state.active = std::make_unique<Scene>(name);
    auto& lifecycle = detail::Context().lifecycle;
    lifecycle.BeginBuild();
    try {
        builder(*state.active);
    } catch (...) {
        lifecycle.EndBuild();
        throw;
    }
    lifecycle.EndBuild();
    state.loaded.Invoke(*state.active);
}

Task<void> SceneManager::LoadSceneAsync(std::string name) {
    if (!IsSceneRegistered(name)) {
        return Task<void>::FromException(std::make_exception_ptr(NotRegistered(name)));
    }
    TaskCompletionSource<void> source;
    State().pendingLoads.emplace_back(std::move(name), source);
    return source.GetTask();
}

void SceneManager::RunPendingLoads() {
    // Taken out first, so a load requested by a builder waits for the next call instead of growing
    // the list being iterated.
    auto loads = std::move(State().pendingLoads);
    State().pendingLoads.clear();
    for (auto& [name, source] : loads) {
        try {
            LoadScene(name);
            source.SetResult();
        } catch (...) {
            // A failed load fails only its own task; the remaining ones still run.
            source.SetException(std::current_exception());
        }
    }
}

Scene& SceneManager::ActiveScene() { return *State().active; }

std::array<Scene*, 2> SceneManager::LoadedScenes() { return State().Loaded(); }

Event<Scene&>& SceneManager::SceneLoaded() { return State().loaded; }

void SceneManager::DontDestroyOnLoad(Node* node) {
    if (!node || node->IsDestroyed() || !(node->_parent || node->_scene)) {
        return;
    }
    Scene* persistent = State().persistent.get();
    // Only a root matches here. A descendant of a persistent root has no scene pointer of its own,
    // so it goes on and becomes a root itself.
    if (node->_scene == persistent) {
        return;
    }
    auto owned = node->Detach();
    node->Insert(std::move(owned), nullptr, persistent);
}

}  // namespace engine
