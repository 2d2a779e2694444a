#pragma once

#include <memory>

#include "engine/core/Renderer.h"

namespace engine::render {

// Draws every enabled camera that has a target texture into it, but only
// when something it films changed. A camera whose parent holds exactly one
// masked sprite, one sprite mask and one light and nothing else that draws
// is an eyepiece: the rig stands apart from the rest of the scene, so it is
// drawn by the EyepieceRasterizer from those alone and redrawn when one of
// its inputs moves (the sprite and its texture, the sprite's place, the
// mask's size, the light, the camera's size and viewport, the effects'
// settings). Other cameras are drawn by the SceneRasterizer whenever the
// ChangeCounter moved. Post-processing effects run on both, through
// buffers kept from frame to frame. Attach with
// Application::SetTextureRenderer; FrameRenderer also calls it before it
// draws. Main thread.
class TextureCameraRenderer : public Renderer {
public:
    explicit TextureCameraRenderer(int rasterThreads = 1);
    ~TextureCameraRenderer() override;

    void RenderFrame() override;

    // How many camera pictures were drawn so far.
    std::uint64_t DrawCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace engine::render
