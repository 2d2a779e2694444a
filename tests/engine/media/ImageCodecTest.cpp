/*
 * Checks ImageCodec from texture to bytes and back: PNG must round-trip exactly, JPEG must decode
 * to nearly the right colours, and input that is cut short, damaged, oversized or unknown must
 * make Decode return null. Input comes from the codec's own PNG encoder, from TurboJPEG, or from a
 * PNG header built by hand, and some tests then spoil it by cutting or flipping bytes.
 */
#include "engine/media/ImageCodec.h"

#include <gtest/gtest.h>
#include <turbojpeg.h>
#include <zlib.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace engine {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Values wrap at 256, for example x = 40 gives red 280 - 256 = 24. The channels follow x and y
// differently, so swapped channels, swapped axes or a lost alpha would show in a comparison.
Texture2D Pattern(int width, int height) {
    Texture2D texture(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            texture.SetPixel(x, y, {static_cast<std::uint8_t>(x * 7), static_cast<std::uint8_t>(y * 13),
                                    static_cast<std::uint8_t>(x + y), static_cast<std::uint8_t>(255 - x)});
        }
    }
    return texture;
}

Bytes Cut(const Bytes& bytes, std::size_t keep) { return Bytes(bytes.begin(), bytes.begin() + keep); }

void AppendBigEndian(Bytes& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

// A PNG signature, a well-formed IHDR chunk and the end chunk, no image
// data: enough for a decoder to learn the size it would have to allocate.
Bytes PngHeaderOnly(std::uint32_t width, std::uint32_t height) {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The length counts the data alone, 4 + 4 + 5 = 13 bytes, without the chunk type.
    AppendBigEndian(png, 13);
    Bytes chunk = {'I', 'H', 'D', 'R'};
    AppendBigEndian(chunk, width);
    AppendBigEndian(chunk, height);
    chunk.insert(chunk.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, no interlace
    png.insert(png.end(), chunk.begin(), chunk.end());
    // The checksum covers the type and the data but not the length, which is why those two are
    // gathered in chunk first.
    AppendBigEndian(png, static_cast<std::uint32_t>(crc32(0, chunk.data(), static_cast<uInt>(chunk.size()))));
    png.insert(png.end(), {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82});
    return png;
}

// A JPEG from TurboJPEG's compressor: left half red, right half blue.
Bytes MakeJpeg(int width, int height) {
    std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned char* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
            p[0] = x < width / 2 ? 220 : 0;
            p[2] = x < width / 2 ? 0 : 220;
        }
    }
    tjhandle compressor = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    // With jpeg null the compressor allocates the output, which tjFree must release once it is
    // copied. Full-resolution colour (4:4:4) at quality 95 keeps the halves close to their values.
    int result = tjCompress2(compressor, rgb.data(), width, 0, height, TJPF_RGB, &jpeg, &size, TJSAMP_444, 95, 0);
    tjDestroy(compressor);
    EXPECT_EQ(result, 0);
    Bytes bytes(jpeg, jpeg + size);
    tjFree(jpeg);
    return bytes;
}

TEST(ImageCodecTest, PngRoundTripKeepsSizeAndEveryPixelWithAlpha) {
    Texture2D original = Pattern(37, 21);
    Bytes png = ImageCodec::EncodePNG(original);

    EXPECT_EQ(ImageCodec::DetectFormat(png), ImageFormat::PNG);
    std::shared_ptr<Texture2D> decoded = ImageCodec::Decode(png);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->Width(), 37);
    EXPECT_EQ(decoded->Height(), 21);
    EXPECT_TRUE(std::equal(decoded->Pixels().begin(), decoded->Pixels().end(), original.Pixels().begin()));
}

TEST(ImageCodecTest, TruncatedOrCorruptPngDecodesToNull) {
    Bytes png = ImageCodec::EncodePNG(Pattern(64, 64));
    // Keeping 8 leaves the signature alone, and 30 ends inside the header chunk's checksum. The
    // end chunk is 12 bytes, so size - 12 drops exactly that and size - 13 also bites into the
    // chunk before it.
    for (std::size_t keep : {std::size_t{8}, std::size_t{30}, png.size() / 2, png.size() - 13, png.size() - 12, png.size() - 1}) {
        EXPECT_EQ(ImageCodec::Decode(Cut(png, keep)), nullptr) << "kept " << keep << " of " << png.size();
    }
    Bytes corrupt = png;
    corrupt[png.size() / 2] ^= 0x55;
    EXPECT_EQ(ImageCodec::Decode(corrupt), nullptr);
}

TEST(ImageCodecTest, PngLargerThanTheLimitIsRefused) {
    EXPECT_EQ(ImageCodec::Decode(PngHeaderOnly(9000, 9000)), nullptr);
    // Whole, valid images: only the size is wrong.
    EXPECT_EQ(ImageCodec::Decode(ImageCodec::EncodePNG(Texture2D(ImageCodec::MAX_SIDE + 1, 1))), nullptr);
    // Texture2D must accept this side for the test to reach the codec, so the codec's limit has to
    // be lower than the texture's own.
    EXPECT_EQ(ImageCodec::Decode(ImageCodec::EncodePNG(Texture2D(1, ImageCodec::MAX_SIDE + 1))), nullptr);
    std::shared_ptr<Texture2D> atLimit = ImageCodec::Decode(ImageCodec::EncodePNG(Texture2D(ImageCodec::MAX_SIDE, 1)));
    ASSERT_NE(atLimit, nullptr);
    EXPECT_EQ(atLimit->Width(), ImageCodec::MAX_SIDE);
}

TEST(ImageCodecTest, DecodesAJpegToOpaqueRgba) {
    Bytes jpeg = MakeJpeg(64, 48);
    EXPECT_EQ(ImageCodec::DetectFormat(jpeg), ImageFormat::JPEG);

    std::shared_ptr<Texture2D> decoded = ImageCodec::Decode(jpeg);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->Width(), 64);
    EXPECT_EQ(decoded->Height(), 48);
    // JPEG is lossy, so colours may be off by 8, but alpha must match exactly: the format carries
    // none and the decoder fills in 255.
    auto near = [](Color32 actual, Color32 expected) {
        return std::abs(actual.r - expected.r) <= 8 && std::abs(actual.g - expected.g) <= 8 &&
               std::abs(actual.b - expected.b) <= 8 && actual.a == expected.a;
    };
    EXPECT_TRUE(near(decoded->GetPixel(5, 5), {220, 0, 0, 255}));
    EXPECT_TRUE(near(decoded->GetPixel(58, 40), {0, 0, 220, 255}));
}

TEST(ImageCodecTest, TruncatedOrOversizedJpegDecodesToNull) {
    Bytes jpeg = MakeJpeg(64, 48);
    // Without its last two bytes the file lacks just the end marker, and that alone must give
    // null.
    for (std::size_t keep : {std::size_t{3}, std::size_t{100}, jpeg.size() / 2, jpeg.size() - 2}) {
        EXPECT_EQ(ImageCodec::Decode(Cut(jpeg, keep)), nullptr) << "kept " << keep << " of " << jpeg.size();
    }
    EXPECT_EQ(ImageCodec::Decode(MakeJpeg(ImageCodec::MAX_SIDE + 8, 8)), nullptr);
}

TEST(ImageCodecTest, UnknownDataDecodesToNull) {
    // The two bytes 0x89 'P' begin a PNG signature but are too few to be recognised.
    for (const Bytes& bytes : {Bytes{}, Bytes{0x89, 'P'}, Bytes{'G', 'I', 'F', '8', '9', 'a', 0, 0}}) {
        EXPECT_EQ(ImageCodec::DetectFormat(bytes), ImageFormat::Unknown);
        EXPECT_EQ(ImageCodec::Decode(bytes), nullptr);
    }
}

}  // namespace
}  // namespace engine
