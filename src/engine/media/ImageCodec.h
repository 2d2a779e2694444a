#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/media/Texture2D.h"

namespace engine {

enum class ImageFormat { Unknown, PNG, JPEG };

// Image files to textures and back. Input is untrusted: corrupt, truncated
// or unknown data gives nullptr (never a partly filled texture), and an image
// with a side above MAX_SIDE is refused before its pixels are allocated.
// Safe from any thread.
class ImageCodec {
public:
    static constexpr int MAX_SIDE = 8192;

    // By the file signature.
    static ImageFormat DetectFormat(std::span<const std::uint8_t> bytes);

    // PNG or JPEG by signature, as RGBA8; nullptr on any failure.
    static std::shared_ptr<Texture2D> Decode(std::span<const std::uint8_t> bytes);

    // Throws std::runtime_error when the encoder fails.
    static std::vector<std::uint8_t> EncodePNG(const Texture2D& texture);
};

}  // namespace engine
