#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace engine {

struct Color32 {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;

    bool operator==(const Color32&) const = default;
};

// An RGBA8 image in memory: 4 bytes a pixel (r, g, b, a), rows top first,
// no padding, so pixel (x, y) with y = 0 the top row starts at byte
// (y * width + x) * 4. Every way of writing the pixels (SetPixel, a mutable
// Pixels or Row view when it is taken) counts as a change of content: it
// moves ContentVersion and the engine's ChangeCounter, so what shows the
// texture is drawn again.
class Texture2D {
public:
    // Sides beyond this are refused; decoders have their own, lower limit.
    static constexpr int MAX_SIDE = 16384;

    // Transparent black. Throws std::invalid_argument for a side below 1 or above MAX_SIDE.
    Texture2D(int width, int height);

    // Pixels left unset, for a decoder or a copy that writes every byte next:
    // the store is not zeroed first. Throws as the constructor does.
    static std::shared_ptr<Texture2D> CreateForOverwrite(int width, int height);

    int Width() const { return _width; }
    int Height() const { return _height; }

    // Throw std::out_of_range outside the texture.
    Color32 GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Color32 color);

    std::span<std::uint8_t> Pixels();
    std::span<const std::uint8_t> Pixels() const { return {_pixels.get(), ByteCount()}; }
    std::span<std::uint8_t> Row(int y);
    std::span<const std::uint8_t> Row(int y) const;

    static constexpr std::size_t BYTES_PER_PIXEL = 4;

    // Moves with every change of the pixels; equal versions mean equal content.
    std::uint64_t ContentVersion() const { return _contentVersion; }

private:
    struct ForOverwrite {};
    Texture2D(int width, int height, ForOverwrite);

    std::size_t ByteCount() const;
    std::size_t Offset(int x, int y) const;
    void ContentChanged();

    int _width;
    int _height;
    std::unique_ptr<std::uint8_t[]> _pixels;
    std::uint64_t _contentVersion = 0;
};

}  // namespace engine
