#pragma once

#include <memory>

#include "engine/media/GraphicsFormat.h"
#include "engine/media/Texture2D.h"

namespace engine {

// An RGBA8 render target, drawn into by the renderer (and a camera that has
// it as its target texture). Its surface is a shared Texture2D, so a RawImage
// can show it; each render moves the surface's content version.
class RenderTexture {
public:
    // Throws std::invalid_argument for the sizes Texture2D refuses.
    RenderTexture(int width, int height, GraphicsFormat depthStencil = GraphicsFormat::None);

    int Width() const { return _surface->Width(); }
    int Height() const { return _surface->Height(); }
    GraphicsFormat DepthStencilFormat() const { return _depthStencil; }

    Texture2D& Surface() { return *_surface; }
    const Texture2D& Surface() const { return *_surface; }
    const std::shared_ptr<Texture2D>& SurfaceTexture() const { return _surface; }

    // Copies the target's pixels into the texture with the target's top-left
    // corner at (destX, destY) of the texture; what falls outside is dropped.
    void ReadPixels(Texture2D& into, int destX = 0, int destY = 0) const;

private:
    std::shared_ptr<Texture2D> _surface;
    GraphicsFormat _depthStencil;
};

}  // namespace engine
