#pragma once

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
};

}  // namespace engine::scene3d
