#pragma once

#include <cstdint>

#include "engine/core/Node.h"
#include "engine/media/Texture2D.h"

namespace engine::scene3d {

// A component beside a camera that turns the camera's picture into the one
// its target receives. Enabled effects on the camera's node run in the order
// added, each reading the previous one's output; source and destination have
// the viewport's size.
class PostProcessEffect : public Component {
public:
    virtual void OnRenderImage(const Texture2D& source, Texture2D& destination) = 0;

    // Moves whenever the same source would give another picture (a property
    // of the effect changed); a camera drawn only on change reads it.
    virtual std::uint64_t SettingsVersion() const { return 0; }
};

}  // namespace engine::scene3d
