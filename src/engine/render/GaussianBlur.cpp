#include "engine/render/GaussianBlur.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <span>
#include <stdexcept>
#include <vector>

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

// Sixteen 16-bit lanes: one register in the AVX2 clone, two in the default
// build. Both passes widen their input to 16 bits once, so a tap costs two
// loads, an add, a multiply and an add, and nothing is converted per tap.
using Lanes16 = std::uint16_t __attribute__((vector_size(32)));
using Bytes16 = std::uint8_t __attribute__((vector_size(16)));
constexpr std::size_t LANES = 16;
// Blocks summed side by side for each tap: enough independent sums to keep
// the multiplier busy, few enough to stay in registers.
constexpr std::size_t GROUP = 4;
// The column pass works on strips narrow enough that the widened rows one
// output row reads fit in half of a 32 KiB first-level cache, and no
// narrower, so the frame is still read and written in long runs.
constexpr std::size_t STRIP_BYTES = 16 * 1024;

std::size_t StripLanes(std::size_t radius, std::size_t rowLanes) {
    std::size_t fitting = STRIP_BYTES / (sizeof(std::uint16_t) * (2 * radius + 1));
    std::size_t groups = std::max<std::size_t>(fitting / (GROUP * LANES), 1);
    return std::min(groups * GROUP * LANES, rowLanes);
}

// Through a reference: a 32-byte vector returned by value would change the
// calling convention between the clones.
void LoadLanes(const std::uint16_t* from, Lanes16& lanes) { std::memcpy(&lanes, from, sizeof lanes); }

// BLOCKS x 16 outputs from lane n on; see BlurRun. The sums wrap in 16 bits on
// the way, which is exact because each total is below 2^16 (256 x 255 + 128).
template <std::size_t BLOCKS>
[[gnu::always_inline]] inline void BlurBlocks(const std::uint16_t* centre, std::size_t stride,
                                              const std::uint16_t* taps, std::size_t radius, std::uint8_t* into,
                                              std::size_t n) {
    // Unrolled so the sums stay in registers.
    Lanes16 sums[BLOCKS];
#pragma GCC unroll 8
    for (std::size_t b = 0; b < BLOCKS; ++b) {
        LoadLanes(centre + n + b * LANES, sums[b]);
        sums[b] = sums[b] * taps[0] + TAP_ROUNDING;
    }
    const std::uint16_t* left = centre + n;
    const std::uint16_t* right = centre + n;
    for (std::size_t k = 1; k <= radius; ++k) {
        left -= stride;
        right += stride;
        std::uint16_t tap = taps[k];
#pragma GCC unroll 8
        for (std::size_t b = 0; b < BLOCKS; ++b) {
            Lanes16 leftLanes;
            Lanes16 rightLanes;
            LoadLanes(left + b * LANES, leftLanes);
            LoadLanes(right + b * LANES, rightLanes);
            sums[b] += (leftLanes + rightLanes) * tap;
        }
    }
#pragma GCC unroll 8
    for (std::size_t b = 0; b < BLOCKS; ++b) {
        Bytes16 result = __builtin_convertvector(sums[b] >> 8, Bytes16);
        std::memcpy(into + n + b * LANES, &result, LANES);
    }
}

// One output run of count bytes from 16-bit lanes whose neighbours k steps
// away lie k x stride lanes before and after: into[n] = (taps[0] centre[n] +
// sum over k of taps[k] (centre[n - k stride] + centre[n + k stride]) +
// rounding) / 256.
__attribute__((target_clones("avx2", "default"))) void BlurRun(const std::uint16_t* centre, std::size_t stride,
                                                             const std::uint16_t* taps, std::size_t radius,
                                                             std::uint8_t* into, std::size_t count) {
    std::size_t n = 0;
    for (; n + GROUP * LANES <= count; n += GROUP * LANES) {
        BlurBlocks<GROUP>(centre, stride, taps, radius, into, n);
    }
    for (; n + LANES <= count; n += LANES) {
        BlurBlocks<1>(centre, stride, taps, radius, into, n);
    }
    if (n < count && count >= LANES) {
        // The last block overlaps the one before and writes its bytes again.
        BlurBlocks<1>(centre, stride, taps, radius, into, count - LANES);
        return;
    }
    for (; n < count; ++n) {
        unsigned sum = TAP_ROUNDING + unsigned{taps[0]} * centre[n];
        for (std::size_t k = 1; k <= radius; ++k) {
            sum += unsigned{taps[k]} * (unsigned{centre[n - k * stride]} + unsigned{centre[n + k * stride]});
        }
        into[n] = static_cast<std::uint8_t>(sum >> 8);
    }
}

__attribute__((target_clones("avx2", "default"))) void Widen(const std::uint8_t* from, std::size_t count,
                                                           std::uint16_t* into) {
    std::size_t n = 0;
    for (; n + LANES <= count; n += LANES) {
        Bytes16 bytes;
        std::memcpy(&bytes, from + n, LANES);
        Lanes16 lanes = __builtin_convertvector(bytes, Lanes16);
        std::memcpy(into + n, &lanes, sizeof lanes);
    }
    for (; n < count; ++n) {
        into[n] = from[n];
    }
}

// Widened rows, kept per thread so a pass allocates only when the size grows.
std::uint16_t* Scratch(std::size_t lanes) {
    thread_local std::vector<std::uint16_t> buffer;
    if (buffer.size() < lanes) {
        buffer.resize(lanes);
    }
    return buffer.data();
}

// Blurs the lanes [first, first + strip) of every row along the columns.
// Rows -radius to height + radius - 1 (the edges replicated) are widened one
// by one into a ring of 2 radius + 1 slots kept twice over, so the rows one
// output row reads always lie in consecutive slots.
void ColumnStrip(const Texture2D& source, std::span<std::uint8_t> out, const std::vector<std::uint16_t>& taps,
                 std::size_t first, std::size_t strip) {
    std::size_t radius = taps.size() - 1;
    std::size_t window = 2 * radius + 1;
    int height = source.Height();
    std::size_t rowLanes = static_cast<std::size_t>(source.Width()) * CHANNELS;
    std::uint16_t* ring = Scratch(2 * window * strip);
    auto widen = [&](std::size_t extendedRow) {
        int y = std::clamp(static_cast<int>(extendedRow) - static_cast<int>(radius), 0, height - 1);
        std::uint16_t* slot = ring + extendedRow % window * strip;
        Widen(source.Row(y).data() + first, strip, slot);
        std::copy(slot, slot + strip, slot + window * strip);
    };
    for (std::size_t extendedRow = 0; extendedRow + 1 < window; ++extendedRow) {
        widen(extendedRow);
    }
    for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y) {
        widen(y + 2 * radius);
        const std::uint16_t* centre = ring + (y % window + radius) * strip;
        BlurRun(centre, strip, taps.data(), radius, out.data() + y * rowLanes + first, strip);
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
    auto out = destination.Pixels();
    if (taps.size() == 1) {
        std::memcpy(out.data(), source.Pixels().data(), out.size());
        return;
    }
    std::size_t radius = taps.size() - 1;
    auto width = static_cast<std::size_t>(source.Width());
    std::size_t rowLanes = width * CHANNELS;
    // One widened row with replicated edges, so every tap reads a whole row without a bound test.
    std::uint16_t* padded = Scratch((width + 2 * radius) * CHANNELS);
    std::uint16_t* centre = padded + radius * CHANNELS;
    for (int y = 0; y < source.Height(); ++y) {
        Widen(source.Row(y).data(), rowLanes, centre);
        for (std::size_t k = 1; k <= radius; ++k) {
            std::copy(centre, centre + CHANNELS, centre - k * CHANNELS);
            std::copy(centre + rowLanes - CHANNELS, centre + rowLanes, centre + rowLanes + (k - 1) * CHANNELS);
        }
        BlurRun(centre, CHANNELS, taps.data(), radius, out.data() + static_cast<std::size_t>(y) * rowLanes,
                rowLanes);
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
    std::size_t rowLanes = static_cast<std::size_t>(source.Width()) * CHANNELS;
    std::size_t strip = StripLanes(taps.size() - 1, rowLanes);
    // The last strip ends at the row's end, overlapping the one before.
    for (std::size_t first = 0; first < rowLanes; first += strip) {
        ColumnStrip(source, out, taps, std::min(first, rowLanes - strip), strip);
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
