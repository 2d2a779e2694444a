#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/Renderer.h"
#include "engine/media/Texture2D.h"

namespace engine::render {

// Draws the loaded scenes into one RGBA frame at the screen's pixel size
// (engine::Screen): the enabled cameras first (those with a target texture
// into it through its TextureCameraRenderer, which it also attaches as the
// application's texture renderer; then, with the SceneRasterizer, those that
// film into the frame, over opaque black, world space canvases among their scenes' quads), then the screen
// space root canvases in sorting order on top. A frame in which nothing drawn
// changed is not drawn again: the ChangeCounter did not move, the screen
// size is the same and the canvases give the same drawing commands as last
// time (which catches the plain fields, colours and rect values, that are
// written without telling anyone). Serves pending screen captures
// (ScreenCapture) at the end of each call. Main thread.
class FrameRenderer : public Renderer {
public:
    // rasterThreads: the threads the cameras are drawn with (SceneRasterizer).
    explicit FrameRenderer(int rasterThreads = 1);
    ~FrameRenderer() override;

    void RenderFrame() override;

    // The last drawn frame, rows top first.
    const Texture2D& Frame() const;

    // How many frames were actually drawn; the window uploads the frame when this moves.
    std::uint64_t DrawCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace engine::render
