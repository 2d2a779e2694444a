#include "engine/render/EyepieceRasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include <immintrin.h>

namespace engine::render {
namespace {

constexpr Color32 OPAQUE_BLACK{0, 0, 0, 255};

using Float4 = float __attribute__((vector_size(16)));

// Without SSE4.1 std::floor is a library call; this runs per column and row.
int FloorToInt(float value) {
    int truncated = static_cast<int>(value);
    return value < static_cast<float>(truncated) ? truncated - 1 : truncated;
}

// A sprite's texels as the bilinear sampler reads them: black (and clear)
// outside the sprite's rect. Rows are chosen once per output row.
class TexelSampler {
public:
    explicit TexelSampler(const Sprite& sprite)
        : _pixels(std::as_const(*sprite.Texture()).Pixels().data()),
          _stride(static_cast<std::size_t>(sprite.Texture()->Width()) * Texture2D::BYTES_PER_PIXEL),
          _left(static_cast<int>(sprite.TextureRect().x)),
          _top(static_cast<int>(sprite.TextureRect().y)),
          _width(static_cast<int>(sprite.TextureRect().width)),
          _height(static_cast<int>(sprite.TextureRect().height)) {}

    int width() const { return _width; }
    int height() const { return _height; }

    // The two texel rows around v and the weight of the lower one; a row
    // outside the sprite is null.
    void SelectRows(float v) {
        int y = FloorToInt(v);
        _fy = v - static_cast<float>(y);
        _upper = RowStart(y);
        _lower = RowStart(y + 1);
    }

    bool HasRows() const { return _upper || _lower; }
    bool HasBothRows() const { return _upper && _lower; }
    float fy() const { return _fy; }
    const std::uint8_t* upper() const { return _upper; }
    const std::uint8_t* lower() const { return _lower; }

    // Colour premultiplied by alpha (the sprite over black), 0 to 255 a channel.
    void Sample(float u, float rgb[3]) const {
        int x = FloorToInt(u);
        float fx = u - static_cast<float>(x);
        if (x >= 0 && x + 1 < _width && _upper && _lower) {
            // Inside the sprite, as nearly every pixel is: no bound tests.
            const std::uint8_t* upper = _upper + static_cast<std::size_t>(x) * Texture2D::BYTES_PER_PIXEL;
            const std::uint8_t* lower = _lower + static_cast<std::size_t>(x) * Texture2D::BYTES_PER_PIXEL;
            float weights[4] = {(1.0f - fx) * (1.0f - _fy), fx * (1.0f - _fy), (1.0f - fx) * _fy, fx * _fy};
            const std::uint8_t* texels[4] = {upper, upper + Texture2D::BYTES_PER_PIXEL, lower,
                                             lower + Texture2D::BYTES_PER_PIXEL};
            rgb[0] = rgb[1] = rgb[2] = 0.0f;
            for (int n = 0; n < 4; ++n) {
                float alphaWeight = weights[n] * static_cast<float>(texels[n][3]) * (1.0f / 255.0f);
                rgb[0] += alphaWeight * static_cast<float>(texels[n][0]);
                rgb[1] += alphaWeight * static_cast<float>(texels[n][1]);
                rgb[2] += alphaWeight * static_cast<float>(texels[n][2]);
            }
            return;
        }
        rgb[0] = rgb[1] = rgb[2] = 0.0f;
        bool leftInside = x >= 0 && x < _width;
        bool rightInside = x + 1 >= 0 && x + 1 < _width;
        Add(_upper, x, leftInside, (1.0f - fx) * (1.0f - _fy), rgb);
        Add(_upper, x + 1, rightInside, fx * (1.0f - _fy), rgb);
        Add(_lower, x, leftInside, (1.0f - fx) * _fy, rgb);
        Add(_lower, x + 1, rightInside, fx * _fy, rgb);
    }

private:
    const std::uint8_t* RowStart(int y) const {
        if (y < 0 || y >= _height) {
            return nullptr;
        }
        return _pixels + static_cast<std::size_t>(y + _top) * _stride +
               static_cast<std::size_t>(_left) * Texture2D::BYTES_PER_PIXEL;
    }

    static void Add(const std::uint8_t* row, int x, bool inside, float weight, float rgb[3]) {
        if (!row || !inside) {
            return;
        }
        const std::uint8_t* texel = row + static_cast<std::size_t>(x) * Texture2D::BYTES_PER_PIXEL;
        float alphaWeight = weight * static_cast<float>(texel[3]) * (1.0f / 255.0f);
        rgb[0] += alphaWeight * static_cast<float>(texel[0]);
        rgb[1] += alphaWeight * static_cast<float>(texel[1]);
        rgb[2] += alphaWeight * static_cast<float>(texel[2]);
    }

    const std::uint8_t* _pixels;
    std::size_t _stride;
    int _left;
    int _top;
    int _width;
    int _height;
    float _fy = 0.0f;
    const std::uint8_t* _upper = nullptr;
    const std::uint8_t* _lower = nullptr;
};

// The mask's share of a pixel dx, dy from the view centre.
float Coverage(float dx, float dy, float radius) {
    return std::clamp(radius - std::sqrt(dx * dx + dy * dy) + 0.5f, 0.0f, 1.0f);
}

std::uint8_t ToByte(float value) { return static_cast<std::uint8_t>(std::clamp(value + 0.5f, 0.0f, 255.0f)); }

// Columns from first to last; empty when first > last.
struct ColumnSpan {
    int first = 0;
    int last = -1;

    bool Empty() const { return first > last; }
    ColumnSpan Within(ColumnSpan other) const { return {std::max(first, other.first), std::min(last, other.last)}; }
};

// What each output column reads, the same on every row because the view is
// axis-aligned: its distance from the view centre and its texel column.
struct EyepieceColumns {
    std::vector<float> dx;
    std::vector<float> u;
    std::vector<int> texelX;
    // {1 - fx, fx, 1 - fx, fx}: the columns' shares of the four bilinear weights.
    std::vector<Float4> xWeights;
    // The columns whose two texels both lie inside the sprite.
    ColumnSpan interior;

    void Measure(int width, float centreX, float perUnit, float offsetX, float texelsPerUnit, float pivotU,
                 int spriteWidth) {
        auto count = static_cast<std::size_t>(width);
        dx.resize(count);
        u.resize(count);
        texelX.resize(count);
        xWeights.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            dx[i] = static_cast<float>(i) + 0.5f - centreX;
            float wx = dx[i] / perUnit;
            u[i] = (wx - offsetX) * texelsPerUnit + pivotU - 0.5f;
            texelX[i] = FloorToInt(u[i]);
            float fx = u[i] - static_cast<float>(texelX[i]);
            xWeights[i] = Float4{1.0f - fx, fx, 1.0f - fx, fx};
        }
        // The texel column grows with the output column, so the interior is one run.
        auto inside = [&](int i) {
            int x = texelX[static_cast<std::size_t>(i)];
            return x >= 0 && x + 1 < spriteWidth;
        };
        int i = 0;
        while (i < width && !inside(i)) {
            ++i;
        }
        interior.first = i;
        while (i < width && inside(i)) {
            ++i;
        }
        interior.last = i - 1;
    }

    // The first i in [first, last) for which holds(i), holds being false up
    // to some i and true from there on; last when it never holds.
    template <typename Holds>
    static int FirstWhere(int first, int last, Holds holds) {
        while (first < last) {
            int middle = first + (last - first) / 2;
            if (holds(middle)) {
                last = middle;
            } else {
                first = middle + 1;
            }
        }
        return first;
    }

    // The columns of the row whose coverage is whole: one run around the
    // centre column, since the coverage falls as |dx| grows.
    ColumnSpan WholeCoverage(float dy, float radius, ColumnSpan row) const {
        if (row.Empty()) {
            return {};
        }
        auto whole = [&](int i) { return Coverage(dx[static_cast<std::size_t>(i)], dy, radius) >= 1.0f; };
        int centre = std::clamp(static_cast<int>(dx.size() / 2), row.first, row.last);
        if (!whole(centre)) {
            return {};
        }
        int first = FirstWhere(row.first, centre + 1, whole);
        int end = FirstWhere(centre, row.last + 1, [&](int i) { return !whole(i); });
        return {first, end - 1};
    }
};

// Each pixel of the span by the whole formula: its coverage, the sprite
// sampled with bound tests.
void DrawExact(const TexelSampler& sampler, const EyepieceColumns& columns, ColumnSpan span, float dy,
               float radius, float gain, Color32* row) {
    for (int i = span.first; i <= span.last; ++i) {
        auto column = static_cast<std::size_t>(i);
        float coverage = Coverage(columns.dx[column], dy, radius);
        if (coverage <= 0.0f) {
            continue;
        }
        float rgb[3];
        sampler.Sample(columns.u[column], rgb);
        float scale = gain * coverage;
        row[i] = {ToByte(rgb[0] * scale), ToByte(rgb[1] * scale), ToByte(rgb[2] * scale), 255};
    }
}

// The four channels of the two texels in the low half of eight 16-bit lanes, as floats.
void TexelsAsFloats(__m128i lanes, __m128& first, __m128& second) {
    __m128i zero = _mm_setzero_si128();
    first = _mm_cvtepi32_ps(_mm_unpacklo_epi16(lanes, zero));
    second = _mm_cvtepi32_ps(_mm_unpackhi_epi16(lanes, zero));
}

template <int LANE>
__m128 Broadcast(__m128 values) {
    return _mm_shuffle_ps(values, values, _MM_SHUFFLE(LANE, LANE, LANE, LANE));
}

// The pixels of a span whose coverage is whole and whose four texels lie
// inside the sprite: the same products and sums, in the same order, as
// TexelSampler::Sample and DrawExact, so the same bytes, the four channels of
// a pixel at once. SSE2 intrinsics, because the compiler turns byte-to-float
// conversions of generic vectors into one conversion per byte.
__attribute__((target_clones("avx2", "default"))) void DrawInterior(const TexelSampler& sampler,
                                                                  const EyepieceColumns& columns, ColumnSpan span,
                                                                  float gain, Color32* row) {
    __m128i zero = _mm_setzero_si128();
    __m128 none = _mm_setzero_ps();
    __m128 full = _mm_set1_ps(255.0f);
    __m128 half = _mm_set1_ps(0.5f);
    __m128 perAlpha = _mm_set1_ps(1.0f / 255.0f);
    __m128 gains = _mm_set1_ps(gain);
    __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    float fy = sampler.fy();
    __m128 yWeights = _mm_setr_ps(1.0f - fy, 1.0f - fy, fy, fy);
    for (int i = span.first; i <= span.last; ++i) {
        auto column = static_cast<std::size_t>(i);
        std::size_t offset = static_cast<std::size_t>(columns.texelX[column]) * Texture2D::BYTES_PER_PIXEL;
        // Upper left, upper right, lower left, lower right.
        __m128i texels =
            _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(sampler.upper() + offset)),
                               _mm_loadl_epi64(reinterpret_cast<const __m128i*>(sampler.lower() + offset)));
        __m128 upperLeft;
        __m128 upperRight;
        __m128 lowerLeft;
        __m128 lowerRight;
        TexelsAsFloats(_mm_unpacklo_epi8(texels, zero), upperLeft, upperRight);
        TexelsAsFloats(_mm_unpackhi_epi8(texels, zero), lowerLeft, lowerRight);
        __m128 alphas = _mm_shuffle_ps(_mm_shuffle_ps(upperLeft, upperRight, _MM_SHUFFLE(3, 3, 3, 3)),
                                       _mm_shuffle_ps(lowerLeft, lowerRight, _MM_SHUFFLE(3, 3, 3, 3)),
                                       _MM_SHUFFLE(2, 0, 2, 0));
        __m128 xWeights;
        std::memcpy(&xWeights, &columns.xWeights[column], sizeof xWeights);
        __m128 alphaWeights = _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(xWeights, yWeights), alphas), perAlpha);
        __m128 rgb = _mm_mul_ps(Broadcast<0>(alphaWeights), upperLeft);
        rgb = _mm_add_ps(rgb, _mm_mul_ps(Broadcast<1>(alphaWeights), upperRight));
        rgb = _mm_add_ps(rgb, _mm_mul_ps(Broadcast<2>(alphaWeights), lowerLeft));
        rgb = _mm_add_ps(rgb, _mm_mul_ps(Broadcast<3>(alphaWeights), lowerRight));
        __m128 rounded = _mm_min_ps(_mm_max_ps(_mm_add_ps(_mm_mul_ps(rgb, gains), half), none), full);
        __m128i words = _mm_packs_epi32(_mm_cvttps_epi32(rounded), zero);
        __m128i bytes = _mm_or_si128(_mm_packus_epi16(words, zero), opaque);
        auto pixel = static_cast<std::uint32_t>(_mm_cvtsi128_si32(bytes));
        std::memcpy(reinterpret_cast<std::uint8_t*>(row + i), &pixel, sizeof pixel);
    }
}

}  // namespace

void EyepieceRasterizer::Draw(const EyepieceView& view, Texture2D& target) {
    auto* out = reinterpret_cast<Color32*>(target.Pixels().data());
    int width = target.Width();
    int height = target.Height();
    std::fill_n(out, static_cast<std::size_t>(width) * static_cast<std::size_t>(height), OPAQUE_BLACK);
    float gain = std::clamp(view.lightIntensity / FULL_LIGHT_INTENSITY, 0.0f, 1.0f);
    if (!view.sprite || gain <= 0.0f || view.viewHeight <= 0.0f || view.maskDiameter <= 0.0f) {
        return;
    }
    TexelSampler sampler(*view.sprite);
    float perUnit = static_cast<float>(height) / view.viewHeight;
    float centreX = static_cast<float>(width) * 0.5f;
    float centreY = static_cast<float>(height) * 0.5f;
    float radius = view.maskDiameter * 0.5f * perUnit;
    float texelsPerUnit = view.sprite->PixelsPerUnit();
    glm::vec2 pivot = view.sprite->Pivot();
    float pivotU = pivot.x * static_cast<float>(sampler.width());
    float pivotV = (1.0f - pivot.y) * static_cast<float>(sampler.height());
    // Kept per thread, so a frame allocates only when the target grows.
    thread_local EyepieceColumns columns;
    columns.Measure(width, centreX, perUnit, view.spriteOffset.x, texelsPerUnit, pivotU, sampler.width());
    for (int j = 0; j < height; ++j) {
        float dy = centreY - static_cast<float>(j) - 0.5f;
        // The columns the circle's coverage can reach on this row.
        float halfChord = radius + 0.5f;
        float reach = halfChord * halfChord - dy * dy;
        if (reach <= 0.0f) {
            continue;
        }
        float halfSpan = std::sqrt(reach);
        ColumnSpan reached{std::max(0, static_cast<int>(std::floor(centreX - halfSpan - 0.5f))),
                           std::min(width - 1, static_cast<int>(std::ceil(centreX + halfSpan - 0.5f)))};
        float wy = dy / perUnit;
        sampler.SelectRows(pivotV - (wy - view.spriteOffset.y) * texelsPerUnit - 0.5f);
        if (!sampler.HasRows()) {
            continue;
        }
        Color32* row = out + static_cast<std::size_t>(j) * static_cast<std::size_t>(width);
        // Only the mask's rim and the sprite's edges need the whole formula.
        ColumnSpan interior = sampler.HasBothRows()
                                  ? columns.WholeCoverage(dy, radius, reached).Within(columns.interior)
                                  : ColumnSpan{};
        if (interior.Empty()) {
            DrawExact(sampler, columns, reached, dy, radius, gain, row);
            continue;
        }
        DrawExact(sampler, columns, {reached.first, interior.first - 1}, dy, radius, gain, row);
        DrawInterior(sampler, columns, interior, gain, row);
        DrawExact(sampler, columns, {interior.last + 1, reached.last}, dy, radius, gain, row);
    }
}

}  // namespace engine::render
