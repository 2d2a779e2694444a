/*
 * Decodes JPEG data into an RGBA8 texture with TurboJPEG: the header is read first for the size,
 * and the pixels are then written straight into the texture's store.
 */
#include "engine/media/JpegCodec.h"

#include <turbojpeg.h>

#include <new>

namespace engine {
namespace {

// Frees the decompressor on every way out of Decode; the handle is null when TurboJPEG could not
// create one.
struct DecompressorGuard {
    tjhandle handle = tjInitDecompress();
    ~DecompressorGuard() {
        if (handle) {
            tjDestroy(handle);
        }
    }
};

}  // namespace

bool JpegCodec::HasSignature(std::span<const std::uint8_t> bytes) {
    // The length is tested first, so shorter data is not indexed past its end.
    return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

std::shared_ptr<Texture2D> JpegCodec::Decode(std::span<const std::uint8_t> bytes, int maxSide) {
    DecompressorGuard decompressor;
    if (!decompressor.handle) {
        return nullptr;
    }
    auto size = static_cast<unsigned long>(bytes.size());
    int width = 0;
    int height = 0;
    int subsampling = 0;
    int colorspace = 0;
    if (tjDecompressHeader3(decompressor.handle, bytes.data(), size, &width, &height, &subsampling, &colorspace) != 0) {
        return nullptr;
    }
    // Checked on the header alone, before memory for width * height * 4 bytes is asked for.
    if (width < 1 || height < 1 || width > maxSide || height > maxSide) {
        return nullptr;
    }
    try {
        auto texture = Texture2D::CreateForOverwrite(width, height);
        // A warning (such as data ending early) fails the decode: the rest of
        // the picture would be made up by the decoder.
        int flags = TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS;
        // A pitch of 0 means rows of width * 4 bytes without padding, which is the layout of
        // Texture2D.
        if (tjDecompress2(decompressor.handle, bytes.data(), size, texture->Pixels().data(), width, 0, height,
                          TJPF_RGBA, flags) != 0) {
            return nullptr;
        }
        return texture;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace engine
