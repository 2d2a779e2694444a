#pragma once

#include <memory>
#include <string>

#include "engine/core/Task.h"
#include "engine/media/Sprite.h"

namespace ktplox {

// The resource pack unpacked under the data directory
// ("buildin_resource/resource"): the avatar pictures "avatar/<id>.png" (or
// ".jpg"). Main thread; pictures decode on workers.
class ResourceManager {
public:
    static constexpr const char* AVATAR_DIR = "avatar";

    static ResourceManager& Manager();
    // Replaces the process's instance with a fresh one, as at start-up. For
    // tests, which run many starts in one process.
    static void ResetManager();

    // Sets the paths under the data directory; later calls do nothing.
    void Initialize();
    // Null when the pack has no picture of that id.
    engine::Task<std::shared_ptr<engine::Sprite>> LoadAvatarAsync(std::string id) const;

    const std::string& ResourceDir() const { return _resourceDir; }

private:
    ResourceManager() = default;

    static std::unique_ptr<ResourceManager>& Instance();

    bool _isInitialized = false;
    std::string _resourceDir;
};

}  // namespace ktplox
