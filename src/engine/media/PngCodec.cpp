#include "engine/media/PngCodec.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <new>
#include <stdexcept>

namespace engine {
namespace {

constexpr std::array<std::uint8_t, 8> SIGNATURE = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// The empty IEND chunk with its CRC: every whole PNG file has it.
constexpr std::array<std::uint8_t, 12> END_CHUNK = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};

// libpng stops reading once it has the pixels, so a file cut after its image
// data would decode; a download cut short must not pass for a whole file.
// The chunk nearly always ends the file, so the tail is looked at first.
bool HasEndChunk(std::span<const std::uint8_t> bytes) {
    if (bytes.size() >= END_CHUNK.size() &&
        std::equal(END_CHUNK.begin(), END_CHUNK.end(), bytes.end() - END_CHUNK.size())) {
        return true;
    }
    return std::search(bytes.begin(), bytes.end(), END_CHUNK.begin(), END_CHUNK.end()) != bytes.end();
}

// libpng's simplified API keeps its own state behind `opaque`; freeing it
// twice is harmless, so every exit path frees.
struct ImageGuard {
    png_image image{};
    ImageGuard() { image.version = PNG_IMAGE_VERSION; }
    ~ImageGuard() { png_image_free(&image); }
    ImageGuard(const ImageGuard&) = delete;
    ImageGuard& operator=(const ImageGuard&) = delete;
};

png_int_32 RowStride(const Texture2D& texture) {
    return static_cast<png_int_32>(texture.Width() * static_cast<int>(Texture2D::BYTES_PER_PIXEL));
}

}  // namespace

bool PngCodec::HasSignature(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= SIGNATURE.size() && std::equal(SIGNATURE.begin(), SIGNATURE.end(), bytes.begin());
}

std::shared_ptr<Texture2D> PngCodec::Decode(std::span<const std::uint8_t> bytes, int maxSide) {
    if (!HasEndChunk(bytes)) {
        return nullptr;
    }
    ImageGuard guard;
    png_image& image = guard.image;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        return nullptr;
    }
    auto limit = static_cast<png_uint_32>(maxSide);
    if (image.width < 1 || image.height < 1 || image.width > limit || image.height > limit) {
        return nullptr;
    }
    image.format = PNG_FORMAT_RGBA;
    try {
        auto texture = Texture2D::CreateForOverwrite(static_cast<int>(image.width), static_cast<int>(image.height));
        if (!png_image_finish_read(&image, nullptr, texture->Pixels().data(), RowStride(*texture), nullptr)) {
            return nullptr;
        }
        return texture;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

std::vector<std::uint8_t> PngCodec::Encode(const Texture2D& texture) {
    ImageGuard guard;
    png_image& image = guard.image;
    image.width = static_cast<png_uint_32>(texture.Width());
    image.height = static_cast<png_uint_32>(texture.Height());
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    const std::uint8_t* pixels = texture.Pixels().data();
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels, RowStride(texture), nullptr)) {
        throw std::runtime_error(std::string("PNG encoding failed: ") + image.message);
    }
    std::vector<std::uint8_t> encoded(size);
    if (!png_image_write_to_memory(&image, encoded.data(), &size, 0, pixels, RowStride(texture), nullptr)) {
        throw std::runtime_error(std::string("PNG encoding failed: ") + image.message);
    }
    encoded.resize(size);
    return encoded;
}

}  // namespace engine
