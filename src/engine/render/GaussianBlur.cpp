#include "engine/render/GaussianBlur.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace engine::render {
namespace {

constexpr std::size_t CHANNELS = Texture2D::BYTES_PER_PIXEL;
// Half of the tap sum, so the final shift rounds to nearest.
constexpr std::uint16_t TAP_ROUNDING = GaussianBlur::TAP_SUM / 2;

void CheckSameSize(const Texture2D& source, const Texture2D& destination) {
    if (source.Width() != destination.Width() || source.Height() != destination.Height()) {
        throw std::invalid_argument("blur source and destination differ in size");
    }
}

// Sixteen bytes widened to 16-bit sums, kept in registers across all taps
// of a block. The AVX2 clone holds a block in one register; the default
// build splits it in two.
using Sums16 = std::uint16_t __attribute__((vector_size(32)));
using Bytes16 = std::uint8_t __attribute__((vector_size(16)));
constexpr std::size_t BLOCK = 16;

// One output run: into[n] = (taps[0] centre[n] + sum over k of taps[k]
// (before[k][n] + after[k][n]) + rounding) / 256, for n below count.
__attribute__((target_clones("avx2", "default"))) void BlurRun(const std::uint8_t* centre,
                                                             const std::uint8_t* const* before,
                                                             const std::uint8_t* const* after,
                                                             const std::uint16_t* taps, std::size_t radius,
                                                             std::uint8_t* into, std::size_t count) {
    std::size_t n = 0;
    for (; n + BLOCK <= count; n += BLOCK) {
        Bytes16 bytes;
        std::memcpy(&bytes, centre + n, BLOCK);
        Sums16 sums = __builtin_convertvector(bytes, Sums16) * taps[0] + TAP_ROUNDING;
        for (std::size_t k = 1; k <= radius; ++k) {
            Bytes16 left;
            Bytes16 right;
            std::memcpy(&left, before[k] + n, BLOCK);
            std::memcpy(&right, after[k] + n, BLOCK);
            sums += (__builtin_convertvector(left, Sums16) + __builtin_convertvector(right, Sums16)) * taps[k];
        }
        Bytes16 result = __builtin_convertvector(sums >> 8, Bytes16);
        std::memcpy(into + n, &result, BLOCK);
    }
    for (; n < count; ++n) {
        unsigned sum = TAP_ROUNDING + unsigned{taps[0]} * centre[n];
        for (std::size_t k = 1; k <= radius; ++k) {
            sum += unsigned{taps[k]} * (unsigned{before[k][n]} + unsigned{after[k][n]});
        }
        into[n] = static_cast<std::uint8_t>(sum >> 8);
    }
}

// One row with replicated edges, kept per thread so a pass allocates only
// when the size grows.
std::uint8_t* PaddedRow(std::size_t size) {
    thread_local std::vector<std::uint8_t> buffer;
    if (buffer.size() < size) {
        buffer.resize(size);
    }
    return buffer.data();
}

}  // namespace

std::vector<std::uint16_t> GaussianBlur::Taps(float blurSize) {
    float sigma = SIGMA_PER_BLUR_SIZE * std::max(blurSize, 0.0f);
    int radius = static_cast<int>(std::ceil(3.0f * sigma));
    if (radius <= 0) {
        return {TAP_SUM};
    }
    std::vector<float> weights(static_cast<std::size_t>(radius) + 1);
    float total = 0.0f;
    for (int k = 0; k <= radius; ++k) {
        weights[static_cast<std::size_t>(k)] = std::exp(-static_cast<float>(k * k) / (2.0f * sigma * sigma));
        total += k == 0 ? weights[0] : 2.0f * weights[static_cast<std::size_t>(k)];
    }
    std::vector<std::uint16_t> taps(weights.size());
    int outer = 0;
    for (std::size_t k = 1; k < taps.size(); ++k) {
        taps[k] = static_cast<std::uint16_t>(std::lround(static_cast<float>(TAP_SUM) * weights[k] / total));
        outer += 2 * taps[k];
    }
    taps[0] = static_cast<std::uint16_t>(TAP_SUM - outer);
    return taps;
}

void GaussianBlur::Rows(const Texture2D& source, Texture2D& destination, float blurSize) {
    CheckSameSize(source, destination);
    auto taps = Taps(blurSize);
    auto out = destination.Pixels();
    if (taps.size() == 1) {
        std::memcpy(out.data(), source.Pixels().data(), out.size());
        return;
    }
    std::size_t radius = taps.size() - 1;
    auto width = static_cast<std::size_t>(source.Width());
    std::size_t rowBytes = width * CHANNELS;
    // One row with replicated edges, so every tap reads a whole row without a bound test.
    std::size_t paddedPixels = width + 2 * radius;
    std::uint8_t* padded = PaddedRow(paddedPixels * CHANNELS);
    const std::uint8_t* centre = padded + radius * CHANNELS;
    std::vector<const std::uint8_t*> before(radius + 1);
    std::vector<const std::uint8_t*> after(radius + 1);
    for (std::size_t k = 1; k <= radius; ++k) {
        before[k] = centre - k * CHANNELS;
        after[k] = centre + k * CHANNELS;
    }
    for (int y = 0; y < source.Height(); ++y) {
        const std::uint8_t* row = source.Row(y).data();
        std::copy(row, row + rowBytes, padded + radius * CHANNELS);
        for (std::size_t k = 0; k < radius; ++k) {
            std::copy(row, row + CHANNELS, padded + k * CHANNELS);
            std::copy(row + rowBytes - CHANNELS, row + rowBytes, padded + (radius + width + k) * CHANNELS);
        }
        BlurRun(centre, before.data(), after.data(), taps.data(), radius,
                out.data() + static_cast<std::size_t>(y) * rowBytes, rowBytes);
    }
}

void GaussianBlur::Columns(const Texture2D& source, Texture2D& destination, float blurSize) {
    CheckSameSize(source, destination);
    auto taps = Taps(blurSize);
    auto out = destination.Pixels();
    if (taps.size() == 1) {
        std::memcpy(out.data(), source.Pixels().data(), out.size());
        return;
    }
    int radius = static_cast<int>(taps.size()) - 1;
    int height = source.Height();
    std::size_t rowBytes = static_cast<std::size_t>(source.Width()) * CHANNELS;
    const std::uint8_t* pixels = source.Pixels().data();
    auto rowAt = [&](int y) { return pixels + static_cast<std::size_t>(std::clamp(y, 0, height - 1)) * rowBytes; };
    std::vector<const std::uint8_t*> before(taps.size());
    std::vector<const std::uint8_t*> after(taps.size());
    for (int y = 0; y < height; ++y) {
        for (int k = 1; k <= radius; ++k) {
            before[static_cast<std::size_t>(k)] = rowAt(y - k);
            after[static_cast<std::size_t>(k)] = rowAt(y + k);
        }
        BlurRun(rowAt(y), before.data(), after.data(), taps.data(), taps.size() - 1,
                out.data() + static_cast<std::size_t>(y) * rowBytes, rowBytes);
    }
}

std::shared_ptr<scene3d::Material> GaussianBlur::CreateMaterial() {
    auto material = std::make_shared<scene3d::Material>();
    material->SetFloat(BLUR_SIZE_PROPERTY, 0.0f);
    auto blurSize = [](const scene3d::Material& of) { return of.GetFloat(BLUR_SIZE_PROPERTY); };
    material->SetPasses({
        [blurSize](const Texture2D& source, Texture2D& destination, const scene3d::Material& of) {
            Rows(source, destination, blurSize(of));
        },
        [blurSize](const Texture2D& source, Texture2D& destination, const scene3d::Material& of) {
            Columns(source, destination, blurSize(of));
        },
    });
    return material;
}

}  // namespace engine::render
