/*
 * Picks the PNG or JPEG codec by the leading bytes of the data and passes the work on, with
 * MAX_SIDE as the size limit for decoding.
 */
#include "engine/media/ImageCodec.h"

#include "engine/media/JpegCodec.h"
#include "engine/media/PngCodec.h"

namespace engine {

ImageFormat ImageCodec::DetectFormat(std::span<const std::uint8_t> bytes) {
    if (PngCodec::HasSignature(bytes)) {
        return ImageFormat::PNG;
    }
    if (JpegCodec::HasSignature(bytes)) {
        return ImageFormat::JPEG;
    }
    return ImageFormat::Unknown;
}

std::shared_ptr<Texture2D> ImageCodec::Decode(std::span<const std::uint8_t> bytes) {
    switch (DetectFormat(bytes)) {
        case ImageFormat::PNG: return PngCodec::Decode(bytes, MAX_SIDE);
        case ImageFormat::JPEG: return JpegCodec::Decode(bytes, MAX_SIDE);
        case ImageFormat::Unknown: break;
    }
    // Reached for data with neither signature, so callers see the same result as for a corrupt
    // image.
    return nullptr;
}

std::vector<std::uint8_t> ImageCodec::EncodePNG(const Texture2D& texture) { return PngCodec::Encode(texture); }

}  // namespace engine
