#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Event.h"
#include "engine/core/Task.h"

namespace engine {

class Node;
class Scene;

// The scenes of the application. A scene is registered by name with a
// builder that creates its root nodes; loading one destroys the roots of the
// current scene (except nodes kept with DontDestroyOnLoad) and builds the
// new one. The builder runs with the new scene active, so Node::Create with
// no parent adds roots to it; Awake and OnEnable of what it built run once it
// returns.
class SceneManager {
public:
    using Builder = std::function<void(Scene& scene)>;

    static void RegisterScene(std::string name, Builder builder);
    static bool IsSceneRegistered(std::string_view name);

    // Replaces the current scene now. Throws std::invalid_argument for a name
    // that is not registered; a builder's exception propagates.
    static void LoadScene(const std::string& name);

    // Replaces the current scene at the end of this frame (the next one when
    // called outside a frame); the task completes once the scene is loaded
    // and fails for an unknown name or a failing builder.
    static Task<void> LoadSceneAsync(std::string name);

    // An empty unnamed scene until the first load.
    static Scene& ActiveScene();

    // The active scene, then the scene of the nodes kept across loads.
    static std::array<Scene*, 2> LoadedScenes();

    // Raised after each load with the new scene.
    static Event<Scene&>& SceneLoaded();

    // Keeps a root node (a node is made a root first) across scene loads.
    static void DontDestroyOnLoad(Node* node);

private:
    friend class Application;
    // Frame step 7: the loads asked for since the last frame, in order.
    static void RunPendingLoads();
};

}  // namespace engine
