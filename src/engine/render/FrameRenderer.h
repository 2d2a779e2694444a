#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/core/Renderer.h"
#include "engine/media/Texture2D.h"

namespace engine::render {

// Draws the loaded scenes into one RGBA frame at the screen's pixel size
// (engine::Screen): the enabled cameras that film into the frame first, then
// the root canvases in sorting order on top. A frame in which nothing drawn
// changed is not drawn again: the ChangeCounter did not move, the screen
// size is the same and the canvases give the same drawing commands as last
// time (which catches the plain fields, colours and rect values, that are
// written without telling anyone). Serves pending screen captures
// (ScreenCapture) at the end of each call. Main thread.
class FrameRenderer : public Renderer {
public:
    // Films the scene's cameras into the frame (opaque black when it is
    // called, rows top first), before the canvases are drawn over it. What
    // it films changing must move the ChangeCounter, or the frame is not
    // drawn again.
    using CameraPass = std::function<void(Texture2D& frame)>;

    FrameRenderer();
    ~FrameRenderer() override;

    void RenderFrame() override;

    // The last drawn frame, rows top first.
    const Texture2D& Frame() const;

    // How many frames were actually drawn; the window uploads the frame when this moves.
    std::uint64_t DrawCount() const;

    // Null leaves the frame black below the canvases.
    void SetCameraPass(CameraPass pass);

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace engine::render
