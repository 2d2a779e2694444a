#pragma once

#include "engine/render/DrawList.h"
#include "engine/render/TextureSurfaceCache.h"

typedef struct _cairo cairo_t;

namespace engine::render {

// Paints images with cairo: simple (the sprite stretched over the box),
// sliced (the sprite's borders keep their size, the middle stretches),
// tiled (the sprite repeated at its own size from the lower-left corner),
// filled (a part of the simple image, horizontal, vertical or radial), and
// raw images by their uv rect (outside 0..1 the texture's edges continue).
class ImagePainter {
public:
    explicit ImagePainter(TextureSurfaceCache& surfaces) : _surfaces(surfaces) {}

    void Paint(cairo_t* cr, const ImageDraw& image);
    void Paint(cairo_t* cr, const RawImageDraw& image);

private:
    static void ClipToFill(cairo_t* cr, const ImageDraw& image);
    static void PaintSliced(cairo_t* cr, cairo_surface_t* surface, const ImageDraw& image);
    static void PaintTiled(cairo_t* cr, cairo_surface_t* surface, const ImageDraw& image);

    TextureSurfaceCache& _surfaces;
};

}  // namespace engine::render
