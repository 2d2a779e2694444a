/*
 * Draws a canvas into a temporary cairo image of the texture's size, then converts the pixels into
 * the texture. The builder fills the command list first, the compositor plays it, and the copy
 * overwrites every pixel of the texture, clear ones included.
 */
#include "engine/render/CanvasTexturePainter.h"

#include <cairo.h>

#include "engine/ui/Canvas.h"

namespace engine::render {
namespace {

// Cairo keeps premultiplied alpha in native-endian words; textures keep straight RGBA bytes.
void CopyUnpremultiplied(cairo_surface_t* surface, Texture2D& into) {
    // Finishes pending drawing, without which the memory read below could be out of date.
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    std::uint8_t* target = into.Pixels().data();
    for (int y = 0; y < into.Height(); ++y) {
        // Rows are found by the stride, since cairo may pad them.
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < into.Width(); ++x, target += Texture2D::BYTES_PER_PIXEL) {
            std::uint32_t p = row[x];
            std::uint32_t alpha = p >> 24;
            auto straight = [alpha](std::uint32_t c) {
                // Adding half of alpha rounds to nearest: c 64 at alpha 128 gives (16320 + 64) /
                // 128 = 128. Alpha 0 would divide by zero and gives black.
                return static_cast<std::uint8_t>(alpha == 0 ? 0 : (c * 255 + alpha / 2) / alpha);
            };
            target[0] = straight((p >> 16) & 0xFF);
            target[1] = straight((p >> 8) & 0xFF);
            target[2] = straight(p & 0xFF);
            target[3] = static_cast<std::uint8_t>(alpha);
        }
    }
}

}  // namespace

void CanvasTexturePainter::Paint(ui::Canvas& canvas, Texture2D& into) {
    _builder.BuildCanvas(canvas, static_cast<float>(into.Height()), _commands);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, into.Width(), into.Height());
    cairo_t* cr = cairo_create(surface);
    _compositor.Draw(cr, _commands);
    cairo_destroy(cr);
    CopyUnpremultiplied(surface, into);
    cairo_surface_destroy(surface);
}

}  // namespace engine::render
