#include "engine/render/EyepieceRasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace engine::render {
namespace {

constexpr Color32 OPAQUE_BLACK{0, 0, 0, 255};

// A sprite's texels as the bilinear sampler reads them: black (and clear)
// outside the sprite's rect.
class TexelSampler {
public:
    explicit TexelSampler(const Sprite& sprite)
        : _pixels(std::as_const(*sprite.Texture()).Pixels().data()),
          _stride(static_cast<std::size_t>(sprite.Texture()->Width())),
          _left(static_cast<int>(sprite.TextureRect().x)),
          _top(static_cast<int>(sprite.TextureRect().y)),
          _width(static_cast<int>(sprite.TextureRect().width)),
          _height(static_cast<int>(sprite.TextureRect().height)) {}

    int width() const { return _width; }
    int height() const { return _height; }

    // Colour premultiplied by alpha (the sprite over black), 0 to 255 a channel.
    void Sample(float u, float v, float rgb[3]) const {
        float floorU = std::floor(u);
        float floorV = std::floor(v);
        int x = static_cast<int>(floorU);
        int y = static_cast<int>(floorV);
        float fx = u - floorU;
        float fy = v - floorV;
        float weights[4] = {(1.0f - fx) * (1.0f - fy), fx * (1.0f - fy), (1.0f - fx) * fy, fx * fy};
        int xs[4] = {x, x + 1, x, x + 1};
        int ys[4] = {y, y, y + 1, y + 1};
        rgb[0] = rgb[1] = rgb[2] = 0.0f;
        for (int n = 0; n < 4; ++n) {
            if (xs[n] < 0 || ys[n] < 0 || xs[n] >= _width || ys[n] >= _height) {
                continue;
            }
            const std::uint8_t* texel =
                _pixels + ((static_cast<std::size_t>(ys[n] + _top)) * _stride + static_cast<std::size_t>(xs[n] + _left)) *
                              Texture2D::BYTES_PER_PIXEL;
            float weight = weights[n] * static_cast<float>(texel[3]) / 255.0f;
            rgb[0] += weight * static_cast<float>(texel[0]);
            rgb[1] += weight * static_cast<float>(texel[1]);
            rgb[2] += weight * static_cast<float>(texel[2]);
        }
    }

private:
    const std::uint8_t* _pixels;
    std::size_t _stride;
    int _left;
    int _top;
    int _width;
    int _height;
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
        float v = pivotV - (wy - view.spriteOffset.y) * texelsPerUnit - 0.5f;
        Color32* row = out + static_cast<std::size_t>(j) * static_cast<std::size_t>(width);
        for (int i = first; i <= last; ++i) {
            float dx = static_cast<float>(i) + 0.5f - centreX;
            float coverage = std::clamp(radius - std::sqrt(dx * dx + dy * dy) + 0.5f, 0.0f, 1.0f);
            if (coverage <= 0.0f) {
                continue;
            }
            float wx = dx / perUnit;
            float u = (wx - view.spriteOffset.x) * texelsPerUnit + pivotU - 0.5f;
            float rgb[3];
            sampler.Sample(u, v, rgb);
            float scale = gain * coverage;
            row[i] = {ToByte(rgb[0] * scale), ToByte(rgb[1] * scale), ToByte(rgb[2] * scale), 255};
        }
    }
}

}  // namespace engine::render
