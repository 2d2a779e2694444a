/*
 * Plays a draw list in order onto a cairo context, handing images and texts to their painters and
 * keeping a stack of open masks. Each MaskBegin saves the context's state and its MaskEnd restores
 * it, so the two must come in nested pairs.
 */
#include "engine/render/CanvasCompositor.h"

#include <cairo.h>

namespace engine::render {
namespace {

template <typename... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};
template <typename... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

}  // namespace

void CanvasCompositor::Draw(cairo_t* cr, const DrawList& commands) {
    _openMasks.clear();
    for (const DrawCommand& command : commands) {
        std::visit(Overloaded{
                       [&](const ImageDraw& image) { _images.Paint(cr, image); },
                       [&](const RawImageDraw& image) { _images.Paint(cr, image); },
                       [&](const TextDraw& text) { _texts.Paint(cr, text); },
                       [&](const MaskBegin& mask) { Begin(cr, mask); },
                       [&](const MaskEnd&) { End(cr); },
                   },
                   command);
    }
    _surfaces.EndFrame();
}

void CanvasCompositor::Begin(cairo_t* cr, const MaskBegin& mask) {
    cairo_save(cr);
    cairo_rectangle(cr, mask.clip.x, mask.clip.y, mask.clip.width, mask.clip.height);
    cairo_clip(cr);
    if (mask.shape) {
        cairo_push_group(cr);
    }
    // The pointer leads into the command list, which must stay unchanged until the matching End.
    _openMasks.push_back(&mask);
}

void CanvasCompositor::End(cairo_t* cr) {
    const MaskBegin& mask = *_openMasks.back();
    _openMasks.pop_back();
    if (mask.shape) {
        cairo_pattern_t* content = cairo_pop_group(cr);
        // The shape gets a group of its own, so it is not painted on the target: cairo_mask uses
        // only its alpha to let the content through.
        cairo_push_group(cr);
        _images.Paint(cr, *mask.shape);
        cairo_pattern_t* shape = cairo_pop_group(cr);
        cairo_set_source(cr, content);
        cairo_mask(cr, shape);
        cairo_pattern_destroy(shape);
        cairo_pattern_destroy(content);
    }
    cairo_restore(cr);
}

}  // namespace engine::render
