#pragma once

#include <memory>
#include <string>

#include "engine/media/Sprite.h"

namespace ktplox {

// One avatar of the resource pack. The id is the picture file's name
// without its extension, the value stored as a user's avatar id.
struct SpriteResource {
    std::string id;
    std::shared_ptr<engine::Sprite> sprite;
};

}  // namespace ktplox
