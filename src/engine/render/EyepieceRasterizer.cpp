#include "engine/render/EyepieceRasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace engine::render {
namespace {

constexpr Color32 OPAQUE_BLACK{0, 0, 0, 255};

// Without SSE4.1 std::floor is a library call; this runs per pixel.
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

std::uint8_t ToByte(float value) { return static_cast<std::uint8_t>(std::clamp(value + 0.5f, 0.0f, 255.0f)); }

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
    for (int j = 0; j < height; ++j) {
        float dy = centreY - static_cast<float>(j) - 0.5f;
        // The columns the circle's coverage can reach on this row.
        float halfChord = radius + 0.5f;
        float reach = halfChord * halfChord - dy * dy;
        if (reach <= 0.0f) {
            continue;
        }
        float halfSpan = std::sqrt(reach);
        int first = std::max(0, static_cast<int>(std::floor(centreX - halfSpan - 0.5f)));
        int last = std::min(width - 1, static_cast<int>(std::ceil(centreX + halfSpan - 0.5f)));
        float wy = dy / perUnit;
        sampler.SelectRows(pivotV - (wy - view.spriteOffset.y) * texelsPerUnit - 0.5f);
        if (!sampler.HasRows()) {
            continue;
        }
        // Inside the inner chord the coverage is whole.
        float inner = radius - 0.5f;
        float innerReach = inner * inner - dy * dy;
        float innerHalfSpan = innerReach > 0.0f ? std::sqrt(innerReach) : -1.0f;
        Color32* row = out + static_cast<std::size_t>(j) * static_cast<std::size_t>(width);
        for (int i = first; i <= last; ++i) {
            float dx = static_cast<float>(i) + 0.5f - centreX;
            float coverage = std::abs(dx) <= innerHalfSpan
                                 ? 1.0f
                                 : std::clamp(radius - std::sqrt(dx * dx + dy * dy) + 0.5f, 0.0f, 1.0f);
            if (coverage <= 0.0f) {
                continue;
            }
            float wx = dx / perUnit;
            float rgb[3];
            sampler.Sample((wx - view.spriteOffset.x) * texelsPerUnit + pivotU - 0.5f, rgb);
            float scale = gain * coverage;
            row[i] = {ToByte(rgb[0] * scale), ToByte(rgb[1] * scale), ToByte(rgb[2] * scale), 255};
        }
    }
}

}  // namespace engine::render
