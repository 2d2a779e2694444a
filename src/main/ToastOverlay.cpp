/*
 * Draw is called with the text to show and returns at once when there is none. When the text or
 * the window size differs from what the kept texture was built for, it has Rebuild make a new one,
 * and then it copies the texture to the renderer. Rebuild measures the text with Pango, sizes the
 * plate from the result, paints plate and text into a cairo image and uploads the pixels. The
 * texture belongs to this object and has to be destroyed while its renderer still exists.
 */
#include "main/ToastOverlay.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include <pango/pangocairo.h>

#include "engine/ui/PangoTextMeasurer.h"

namespace ktplox {
namespace {

// Sizes as fractions of the window height, so the toast keeps its look at any size.
constexpr double FONT_SHARE = 0.022;
constexpr double PADDING_SHARE = 0.016;
constexpr double BOTTOM_SHARE = 0.1;
constexpr double MAX_WIDTH_SHARE = 0.8;  // of the width
constexpr double PLATE_ALPHA = 0.78;

// Cairo joins each arc to the end of the one before with a straight line, so the edges need no
// calls of their own. Its y axis points down, which makes growing angles run clockwise: -90
// degrees is the top of a circle and 0 its right.
void RoundedRect(cairo_t* cairo, double width, double height, double radius) {
    cairo_new_sub_path(cairo);
    cairo_arc(cairo, width - radius, radius, radius, -M_PI / 2, 0);
    cairo_arc(cairo, width - radius, height - radius, radius, 0, M_PI / 2);
    cairo_arc(cairo, radius, height - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cairo, radius, radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cairo);
}

// Native-endian ARGB words, as cairo keeps them, with the colour divided by alpha.
void Unpremultiply(cairo_surface_t* surface) {
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < cairo_image_surface_get_height(surface); ++y) {
        // The stride counts bytes and may exceed width * 4, so the row's start is found on the
        // byte pointer before the cast.
        auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
        for (int x = 0; x < cairo_image_surface_get_width(surface); ++x) {
            std::uint32_t pixel = row[x];
            std::uint32_t alpha = pixel >> 24;
            // Zero alpha has no colour to recover and would divide by zero; at 255 both forms are
            // equal.
            if (alpha == 0 || alpha == 255) {
                continue;
            }
            // Adding alpha / 2 rounds to the nearest value: with alpha 199 a stored 20 becomes
            // (5100 + 99) / 199 = 26. The cap keeps a channel from spilling into its neighbour.
            auto straight = [&](int shift) { return std::min(255u, (((pixel >> shift) & 0xFFu) * 255u + alpha / 2) / alpha); };
            row[x] = (alpha << 24) | (straight(16) << 16) | (straight(8) << 8) | straight(0);
        }
    }
}

}  // namespace

ToastOverlay::~ToastOverlay() {
    if (_texture) {
        SDL_DestroyTexture(_texture);
    }
}

void ToastOverlay::Rebuild(SDL_Renderer* renderer, const std::string& text, int width, int height) {
    // The pointer is cleared as well, so when creation fails below, Draw finds no texture, draws
    // nothing and tries again on its next call.
    if (_texture) {
        SDL_DestroyTexture(_texture);
        _texture = nullptr;
    }
    _text = text;
    _builtForWidth = width;
    _builtForHeight = height;

    const double fontPixels = std::max(10.0, height * FONT_SHARE);
    const int padding = static_cast<int>(std::lround(height * PADDING_SHARE));
    // A 1280x720 window gives 1024 - 2 * 12 = 1000 pixels. The lower bound matters in tiny
    // windows, because Pango reads a width of -1 as no wrapping.
    const int maxTextWidth = std::max(1, static_cast<int>(width * MAX_WIDTH_SHARE) - 2 * padding);

    // Measure on a scratch surface, then draw on one of the plate's size.
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> scratch(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1), cairo_surface_destroy);
    std::unique_ptr<cairo_t, decltype(&cairo_destroy)> measuring(cairo_create(scratch.get()), cairo_destroy);
    std::unique_ptr<PangoLayout, decltype(&g_object_unref)> layout(pango_cairo_create_layout(measuring.get()),
                                                                   g_object_unref);
    std::unique_ptr<PangoFontDescription, decltype(&pango_font_description_free)> font(
        pango_font_description_from_string(engine::PangoTextMeasurer::DEFAULT_FONT), pango_font_description_free);
    pango_font_description_set_absolute_size(font.get(), fontPixels * PANGO_SCALE);
    pango_layout_set_font_description(layout.get(), font.get());
    pango_layout_set_width(layout.get(), maxTextWidth * PANGO_SCALE);
    pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
    pango_layout_set_alignment(layout.get(), PANGO_ALIGN_CENTER);
    pango_layout_set_text(layout.get(), text.c_str(), static_cast<int>(text.size()));
    PangoRectangle ink;
    PangoRectangle logical;
    pango_layout_get_pixel_extents(layout.get(), &ink, &logical);

    // The logical extents include the full line height, so the plate's height does not depend on
    // which letters the text has.
    _plateWidth = std::min(width, logical.width + 2 * padding);
    _plateHeight = std::min(height, logical.height + 2 * padding);
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> plate(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, _plateWidth, _plateHeight), cairo_surface_destroy);
    std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cairo(cairo_create(plate.get()), cairo_destroy);
    RoundedRect(cairo.get(), _plateWidth, _plateHeight, std::min(_plateHeight / 2.0, fontPixels));
    cairo_set_source_rgba(cairo.get(), 0.1, 0.1, 0.1, PLATE_ALPHA);
    cairo_fill(cairo.get());
    cairo_set_source_rgb(cairo.get(), 1, 1, 1);
    // The layout is centred in its wrap width; move it so the text sits inside the padding.
    cairo_move_to(cairo.get(), padding - logical.x, padding);
    // The layout was made for the scratch context and must be adapted to this one before it is
    // shown.
    pango_cairo_update_layout(cairo.get(), layout.get());
    pango_cairo_show_layout(cairo.get(), layout.get());
    // Pending drawing has to reach the image before its bytes are read directly.
    cairo_surface_flush(plate.get());

    // Cairo's ARGB32 is premultiplied; SDL's blending (also in its software renderer) wants it straight.
    Unpremultiply(plate.get());
    _texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, _plateWidth,
                                 _plateHeight);
    if (!_texture) {
        return;
    }
    SDL_UpdateTexture(_texture, nullptr, cairo_image_surface_get_data(plate.get()),
                      cairo_image_surface_get_stride(plate.get()));
    SDL_SetTextureBlendMode(_texture, SDL_BLENDMODE_BLEND);
}

void ToastOverlay::Draw(SDL_Renderer* renderer, const std::optional<std::string>& text, int width, int height) {
    if (!text || text->empty()) {
        return;
    }
    if (!_texture || *text != _text || width != _builtForWidth || height != _builtForHeight) {
        Rebuild(renderer, *text, width, height);
    }
    if (!_texture) {
        return;
    }
    // The bottom margin is measured from the plate's lower edge: at height 720 a plate 42 high
    // starts at 720 - 72 - 42 = 606.
    SDL_Rect where{(width - _plateWidth) / 2, height - static_cast<int>(height * BOTTOM_SHARE) - _plateHeight,
                   _plateWidth, _plateHeight};
    SDL_RenderCopy(renderer, _texture, nullptr, &where);
}

}  // namespace ktplox
