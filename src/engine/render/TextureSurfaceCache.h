#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/media/Texture2D.h"
#include "engine/ui/Color.h"

typedef struct _cairo_surface cairo_surface_t;

namespace engine::render {

// Textures as cairo surfaces (premultiplied ARGB32), each converted once and
// again only when its content changed, with its colour channels multiplied
// by a tint (the tint's alpha is the caller's). Surfaces not asked for
// during a frame are dropped at its end. Main thread.
class TextureSurfaceCache {
public:
    TextureSurfaceCache() = default;
    ~TextureSurfaceCache();
    TextureSurfaceCache(const TextureSurfaceCache&) = delete;
    TextureSurfaceCache& operator=(const TextureSurfaceCache&) = delete;

    // Valid until EndFrame.
    cairo_surface_t* Surface(const std::shared_ptr<Texture2D>& texture, const ui::Color& tint);

    void EndFrame();

private:
    struct Entry {
        const Texture2D* key = nullptr;
        std::weak_ptr<Texture2D> texture;
        std::uint64_t version = 0;
        float red = 1.0f;
        float green = 1.0f;
        float blue = 1.0f;
        cairo_surface_t* surface = nullptr;
        bool used = false;
    };

    static cairo_surface_t* Convert(const Texture2D& texture, const ui::Color& tint);
    static void Release(Entry& entry);

    std::vector<Entry> _entries;
};

}  // namespace engine::render
