/*
 * Converts textures into tinted cairo surfaces and keeps them between frames. Surface looks for an
 * entry with the same texture and clamped tint, refreshes it when the content version moved, or
 * adds a new one, and marks it used. EndFrame then frees the unmarked entries and clears the
 * marks, so it has to be called once per frame for the cache to shrink.
 */
#include "engine/render/TextureSurfaceCache.h"

#include <algorithm>
#include <cmath>

#include <cairo.h>

namespace engine::render {
namespace {

// Tints first, then premultiplies, with 127 added to round to nearest: value 200, tint 0.5 and
// alpha 128 give 100, then 12927 / 255 = 50. With a tint of at most 1 the result cannot exceed
// alpha.
std::uint32_t Channel(std::uint8_t value, float tint, std::uint32_t alpha) {
    auto tinted = static_cast<std::uint32_t>(std::lround(static_cast<float>(value) * tint));
    return (tinted * alpha + 127) / 255;
}

}  // namespace

TextureSurfaceCache::~TextureSurfaceCache() {
    for (auto& entry : _entries) {
        Release(entry);
    }
}

cairo_surface_t* TextureSurfaceCache::Surface(const std::shared_ptr<Texture2D>& texture, const ui::Color& tint) {
    // Tints come from colour fields that only the drawing clamps.
    float red = std::clamp(tint.r, 0.0f, 1.0f);
    float green = std::clamp(tint.g, 0.0f, 1.0f);
    float blue = std::clamp(tint.b, 0.0f, 1.0f);
    for (auto& entry : _entries) {
        // The weak pointer is checked as well because a new texture may get the address of a
        // destroyed one.
        if (entry.key == texture.get() && entry.red == red && entry.green == green && entry.blue == blue &&
            entry.texture.lock() == texture) {
            if (entry.version != texture->ContentVersion()) {
                cairo_surface_destroy(entry.surface);
                entry.surface = Convert(*texture, {red, green, blue, 1.0f});
                entry.version = texture->ContentVersion();
            }
            entry.used = true;
            return entry.surface;
        }
    }
    Entry& added = _entries.emplace_back();
    added.key = texture.get();
    added.texture = texture;
    added.version = texture->ContentVersion();
    added.red = red;
    added.green = green;
    added.blue = blue;
    added.surface = Convert(*texture, {red, green, blue, 1.0f});
    added.used = true;
    return added.surface;
}

void TextureSurfaceCache::EndFrame() {
    for (auto& entry : _entries) {
        if (!entry.used) {
            Release(entry);
        }
        entry.used = false;
    }
    // An Entry does not free its surface when destroyed, so Release must come first; the null it
    // leaves marks what to erase.
    std::erase_if(_entries, [](const Entry& entry) { return entry.surface == nullptr; });
}

cairo_surface_t* TextureSurfaceCache::Convert(const Texture2D& texture, const ui::Color& tint) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, texture.Width(), texture.Height());
    // Cairo requires a flush before its pixels are touched directly and mark_dirty after.
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < texture.Height(); ++y) {
        auto source = texture.Row(y);
        // The stride is in bytes and may exceed the row's pixels, so it is applied before the
        // cast.
        auto* target = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < texture.Width(); ++x) {
            const std::uint8_t* p = source.data() + static_cast<std::size_t>(x) * Texture2D::BYTES_PER_PIXEL;
            std::uint32_t alpha = p[3];
            // ARGB32 is defined as a native-endian 32-bit word, so the channels are packed by
            // shifts and not byte by byte.
            target[x] = alpha << 24 | Channel(p[0], tint.r, alpha) << 16 | Channel(p[1], tint.g, alpha) << 8 |
                        Channel(p[2], tint.b, alpha);
        }
    }
    cairo_surface_mark_dirty(surface);
    return surface;
}

void TextureSurfaceCache::Release(Entry& entry) {
    if (entry.surface) {
        cairo_surface_destroy(entry.surface);
        entry.surface = nullptr;
    }
}

}  // namespace engine::render
