#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "engine/media/Texture2D.h"

namespace engine {

// JPEG decoding through TurboJPEG. Use ImageCodec, which picks the codec by signature.
class JpegCodec {
public:
    static bool HasSignature(std::span<const std::uint8_t> bytes);
    // nullptr on any failure, on a decoder warning (truncated data) and for
    // a side above maxSide.
    static std::shared_ptr<Texture2D> Decode(std::span<const std::uint8_t> bytes, int maxSide);
};

}  // namespace engine
