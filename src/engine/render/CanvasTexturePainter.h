#pragma once

#include "engine/media/Texture2D.h"
#include "engine/render/CanvasCompositor.h"
#include "engine/render/DrawList.h"
#include "engine/render/DrawListBuilder.h"

namespace engine::ui {
class Canvas;
}

namespace engine::render {

// Paints a world space canvas's tree into a texture of its plane (one pixel
// per canvas unit, rows top first, straight alpha), with the same drawing
// as the screen's canvases; the scene rasteriser shows it as a quad. Main thread.
class CanvasTexturePainter {
public:
    void Paint(ui::Canvas& canvas, Texture2D& into);

private:
    DrawListBuilder _builder;
    CanvasCompositor _compositor;
    DrawList _commands;
};

}  // namespace engine::render
