/*
 * Keeps a render target's pixels in a shared Texture2D and copies them, clipped, into other
 * textures.
 */
#include "engine/media/RenderTexture.h"

#include <algorithm>
#include <cstring>

namespace engine {

RenderTexture::RenderTexture(int width, int height, GraphicsFormat depthStencil)
    : _surface(std::make_shared<Texture2D>(width, height)), _depthStencil(depthStencil) {}

void RenderTexture::ReadPixels(Texture2D& into, int destX, int destY) const {
    // The bounds are in the target's own coordinates. With a target 100 wide, a texture 50 wide
    // and destX -10, columns 10 to 59 are copied to 0 to 49.
    int firstColumn = std::max(0, -destX);
    int lastColumn = std::min(Width(), into.Width() - destX);
    int firstRow = std::max(0, -destY);
    int lastRow = std::min(Height(), into.Height() - destY);
    // Nothing overlaps; returning before Row leaves the texture's content version alone.
    if (firstColumn >= lastColumn || firstRow >= lastRow) {
        return;
    }
    auto bytes = static_cast<std::size_t>(lastColumn - firstColumn) * Texture2D::BYTES_PER_PIXEL;
    auto sourceOffset = static_cast<std::size_t>(firstColumn) * Texture2D::BYTES_PER_PIXEL;
    auto targetOffset = static_cast<std::size_t>(firstColumn + destX) * Texture2D::BYTES_PER_PIXEL;
    for (int y = firstRow; y < lastRow; ++y) {
        std::memcpy(into.Row(y + destY).data() + targetOffset, _surface->Row(y).data() + sourceOffset, bytes);
    }
}

}  // namespace engine
