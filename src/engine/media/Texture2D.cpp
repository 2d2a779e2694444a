/*
 * Stores RGBA8 pixels in one block and gives access by pixel, by row or as a whole. Offset turns
 * coordinates into byte positions and does the range check for the pixel and row calls, while the
 * mutable ones also go through ContentChanged.
 */
#include "engine/media/Texture2D.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/core/ChangeCounter.h"

namespace engine {
namespace {

// Returns the side so that it can be used in the initialiser list, where a bad size throws before
// any memory is allocated.
int CheckedSide(int side) {
    if (side < 1 || side > Texture2D::MAX_SIDE) {
        throw std::invalid_argument("texture side out of range: " + std::to_string(side));
    }
    return side;
}

}  // namespace

Texture2D::Texture2D(int width, int height) : Texture2D(width, height, ForOverwrite{}) {
    std::fill_n(_pixels.get(), ByteCount(), std::uint8_t{0});
}

// _width and _height must stay declared before _pixels, because ByteCount reads them to size the
// store.
Texture2D::Texture2D(int width, int height, ForOverwrite)
    : _width(CheckedSide(width)),
      _height(CheckedSide(height)),
      _pixels(std::make_unique_for_overwrite<std::uint8_t[]>(ByteCount())) {}

std::shared_ptr<Texture2D> Texture2D::CreateForOverwrite(int width, int height) {
    return std::shared_ptr<Texture2D>(new Texture2D(width, height, ForOverwrite{}));
}

std::size_t Texture2D::ByteCount() const {
    return static_cast<std::size_t>(_width) * static_cast<std::size_t>(_height) * BYTES_PER_PIXEL;
}

Color32 Texture2D::GetPixel(int x, int y) const {
    const std::uint8_t* p = _pixels.get() + Offset(x, y);
    return {p[0], p[1], p[2], p[3]};
}

void Texture2D::SetPixel(int x, int y, Color32 color) {
    // Offset throws for a bad position before ContentChanged, so a refused write does not count as
    // a change.
    std::uint8_t* p = _pixels.get() + Offset(x, y);
    ContentChanged();
    p[0] = color.r;
    p[1] = color.g;
    p[2] = color.b;
    p[3] = color.a;
}

std::span<std::uint8_t> Texture2D::Pixels() {
    // Counted once, when the view is taken: code that keeps the span and writes later must ask for
    // it again to have that change seen.
    ContentChanged();
    return {_pixels.get(), ByteCount()};
}

std::span<std::uint8_t> Texture2D::Row(int y) {
    ContentChanged();
    return std::span(_pixels.get(), ByteCount())
        .subspan(Offset(0, y), static_cast<std::size_t>(_width) * BYTES_PER_PIXEL);
}

std::span<const std::uint8_t> Texture2D::Row(int y) const {
    return Pixels().subspan(Offset(0, y), static_cast<std::size_t>(_width) * BYTES_PER_PIXEL);
}

void Texture2D::ContentChanged() {
    ++_contentVersion;
    ChangeCounter::Bump();
}

std::size_t Texture2D::Offset(int x, int y) const {
    // x needs its own check, since x = width would otherwise land on the next row. In a texture 10
    // wide, (2, 1) gives (1 * 10 + 2) * 4 = 48.
    if (x < 0 || x >= _width || y < 0 || y >= _height) {
        throw std::out_of_range("pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") outside texture");
    }
    return (static_cast<std::size_t>(y) * static_cast<std::size_t>(_width) + static_cast<std::size_t>(x)) *
           BYTES_PER_PIXEL;
}

}  // namespace engine
