#pragma once

#include <functional>
#include <memory>

#include "engine/media/Texture2D.h"

namespace engine::scene3d {
class Camera;
}
namespace engine::ui {
class Canvas;
}

namespace engine::render {

// The CPU renderer of the 3-D scenes: draws what a camera films into a
// texture, inside the camera's viewport. Opaque meshes first (z-buffered,
// back faces culled, lit per vertex), then sprites and world space canvases
// blended back to front, sprite masks limiting the masked sprites. The
// camera clears its viewport to its background colour unless its clear
// flags say nothing; depth is the camera's own. Post-processing effects on
// the camera's node turn the picture into the one written. With more than
// one thread the viewport is split into bands of rows drawn at once; the
// picture is the same whatever the thread count.
class SceneRasterizer {
public:
    // Paints a world space canvas's tree into a texture of the canvas's size
    // (one pixel per canvas unit, rows top first, cleared to transparent).
    using CanvasPainter = std::function<void(ui::Canvas& canvas, Texture2D& into)>;

    explicit SceneRasterizer(int threadCount = 1);
    ~SceneRasterizer();
    SceneRasterizer(const SceneRasterizer&) = delete;
    SceneRasterizer& operator=(const SceneRasterizer&) = delete;

    // Without a painter world space canvases are not drawn.
    void SetCanvasPainter(CanvasPainter painter);

    // Draws the camera's picture into target (its pixel rect taken in the
    // target's pixels, origin at the bottom left).
    void Render(const scene3d::Camera& camera, Texture2D& target);

    // Every enabled camera: first those with a target texture, into it, then
    // the others into frame (the screen's picture, at the screen's size),
    // each group in ascending depth.
    void RenderCameras(Texture2D& frame);

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace engine::render
