#include "engine/media/Texture2D.h"

#include <stdexcept>
#include <string>

#include "engine/core/ChangeCounter.h"

namespace engine {
namespace {

int CheckedSide(int side) {
    if (side < 1 || side > Texture2D::MAX_SIDE) {
        throw std::invalid_argument("texture side out of range: " + std::to_string(side));
    }
    return side;
}

}  // namespace

Texture2D::Texture2D(int width, int height)
    : _width(CheckedSide(width)),
      _height(CheckedSide(height)),
      _pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * BYTES_PER_PIXEL) {}

Color32 Texture2D::GetPixel(int x, int y) const {
    const std::uint8_t* p = _pixels.data() + Offset(x, y);
    return {p[0], p[1], p[2], p[3]};
}

void Texture2D::SetPixel(int x, int y, Color32 color) {
    std::uint8_t* p = _pixels.data() + Offset(x, y);
    ContentChanged();
    p[0] = color.r;
    p[1] = color.g;
    p[2] = color.b;
    p[3] = color.a;
}

std::span<std::uint8_t> Texture2D::Pixels() {
    ContentChanged();
    return _pixels;
}

std::span<std::uint8_t> Texture2D::Row(int y) {
    ContentChanged();
    return std::span(_pixels).subspan(Offset(0, y), static_cast<std::size_t>(_width) * BYTES_PER_PIXEL);
}

std::span<const std::uint8_t> Texture2D::Row(int y) const {
    return std::span(_pixels).subspan(Offset(0, y), static_cast<std::size_t>(_width) * BYTES_PER_PIXEL);
}

void Texture2D::ContentChanged() {
    ++_contentVersion;
    ChangeCounter::Bump();
}

std::size_t Texture2D::Offset(int x, int y) const {
    if (x < 0 || x >= _width || y < 0 || y >= _height) {
        throw std::out_of_range("pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") outside texture");
    }
    return (static_cast<std::size_t>(y) * static_cast<std::size_t>(_width) + static_cast<std::size_t>(x)) *
           BYTES_PER_PIXEL;
}

}  // namespace engine
