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

    // Sets the paths under the data directory; later calls do nothing.
    void Initialize();
    // Null when the pack has no picture of that id.
    engine::Task<std::shared_ptr<engine::Sprite>> LoadAvatarAsync(std::string id) const;

    const std::string& ResourceDir() const { return _resourceDir; }

private:
    ResourceManager() = default;

    bool _isInitialized = false;
    std::string _resourceDir;
};

}  // namespace ktplox
