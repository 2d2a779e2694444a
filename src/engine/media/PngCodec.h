#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/media/Texture2D.h"

namespace engine {

// PNG through libpng. Use ImageCodec, which picks the codec by signature.
class PngCodec {
public:
    static bool HasSignature(std::span<const std::uint8_t> bytes);
    // nullptr on any failure and for a side above maxSide.
    static std::shared_ptr<Texture2D> Decode(std::span<const std::uint8_t> bytes, int maxSide);
    static std::vector<std::uint8_t> Encode(const Texture2D& texture);
};

}  // namespace engine
