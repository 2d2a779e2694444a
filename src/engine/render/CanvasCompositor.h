#pragma once

#include <vector>

#include "engine/render/DrawList.h"
#include "engine/render/ImagePainter.h"
#include "engine/render/TextPainter.h"
#include "engine/render/TextureSurfaceCache.h"

namespace engine::render {

// Carries out a frame's drawing commands on a cairo context: images, raw
// images and texts over what is there, masks as clips (rect, and the
// shape's alpha through a group). Keeps the texture surfaces from one frame
// to the next. Main thread.
class CanvasCompositor {
public:
    void Draw(cairo_t* cr, const DrawList& commands);

private:
    void Begin(cairo_t* cr, const MaskBegin& mask);
    void End(cairo_t* cr);

    TextureSurfaceCache _surfaces;
    ImagePainter _images{_surfaces};
    TextPainter _texts;
    std::vector<const MaskBegin*> _openMasks;
};

}  // namespace engine::render
