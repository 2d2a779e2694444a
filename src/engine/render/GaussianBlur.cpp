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

// sums[n] += tap x (before[n] + after[n]) over a run of bytes; the loop the
// compiler vectorises, shared by both directions.
void AddSymmetricTap(std::uint16_t* sums, const std::uint8_t* before, const std::uint8_t* after, std::uint16_t tap,
                     std::size_t count) {
    for (std::size_t n = 0; n < count; ++n) {
        sums[n] = static_cast<std::uint16_t>(sums[n] + tap * static_cast<std::uint16_t>(before[n] + after[n]));
    }
}

void StartSums(std::uint16_t* sums, const std::uint8_t* centre, std::uint16_t tap, std::size_t count) {
    for (std::size_t n = 0; n < count; ++n) {
        sums[n] = static_cast<std::uint16_t>(TAP_ROUNDING + tap * centre[n]);
    }
}

void WriteSums(std::uint8_t* into, const std::uint16_t* sums, std::size_t count) {
    for (std::size_t n = 0; n < count; ++n) {
        into[n] = static_cast<std::uint8_t>(sums[n] >> 8);
    }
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
    int radius = static_cast<int>(taps.size()) - 1;
    auto out = destination.Pixels();
    if (radius == 0) {
        std::memcpy(out.data(), source.Pixels().data(), out.size());
        return;
    }
    int width = source.Width();
    std::size_t rowBytes = static_cast<std::size_t>(width) * CHANNELS;
    std::vector<std::uint8_t> padded((static_cast<std::size_t>(width) + 2 * static_cast<std::size_t>(radius)) * CHANNELS);
    std::vector<std::uint16_t> sums(rowBytes);
    for (int y = 0; y < source.Height(); ++y) {
        auto row = source.Row(y);
        // Replicated edges, so every tap reads a whole row without a bound test.
        for (int k = 0; k < radius; ++k) {
            std::memcpy(padded.data() + static_cast<std::size_t>(k) * CHANNELS, row.data(), CHANNELS);
            std::memcpy(padded.data() + (static_cast<std::size_t>(radius + width + k)) * CHANNELS,
                        row.data() + rowBytes - CHANNELS, CHANNELS);
        }
        std::memcpy(padded.data() + static_cast<std::size_t>(radius) * CHANNELS, row.data(), rowBytes);
        const std::uint8_t* centre = padded.data() + static_cast<std::size_t>(radius) * CHANNELS;
        StartSums(sums.data(), centre, taps[0], rowBytes);
        for (int k = 1; k <= radius; ++k) {
            std::size_t shift = static_cast<std::size_t>(k) * CHANNELS;
            AddSymmetricTap(sums.data(), centre - shift, centre + shift, taps[static_cast<std::size_t>(k)], rowBytes);
        }
        WriteSums(out.data() + static_cast<std::size_t>(y) * rowBytes, sums.data(), rowBytes);
    }
}

void GaussianBlur::Columns(const Texture2D& source, Texture2D& destination, float blurSize) {
    CheckSameSize(source, destination);
    auto taps = Taps(blurSize);
    int radius = static_cast<int>(taps.size()) - 1;
    auto out = destination.Pixels();
    if (radius == 0) {
        std::memcpy(out.data(), source.Pixels().data(), out.size());
        return;
    }
    int height = source.Height();
    std::size_t rowBytes = static_cast<std::size_t>(source.Width()) * CHANNELS;
    const std::uint8_t* pixels = source.Pixels().data();
    auto rowAt = [&](int y) { return pixels + static_cast<std::size_t>(std::clamp(y, 0, height - 1)) * rowBytes; };
    std::vector<std::uint16_t> sums(rowBytes);
    for (int y = 0; y < height; ++y) {
        StartSums(sums.data(), rowAt(y), taps[0], rowBytes);
        for (int k = 1; k <= radius; ++k) {
            AddSymmetricTap(sums.data(), rowAt(y - k), rowAt(y + k), taps[static_cast<std::size_t>(k)], rowBytes);
        }
        WriteSums(out.data() + static_cast<std::size_t>(y) * rowBytes, sums.data(), rowBytes);
    }
}

}  // namespace engine::render
