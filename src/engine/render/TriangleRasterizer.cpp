#include "engine/render/TriangleRasterizer.h"

#include <algorithm>
#include <cmath>

namespace engine::render {
namespace {

std::int64_t FloorDivide(std::int64_t numerator, std::int64_t denominator) {
    std::int64_t quotient = numerator / denominator;
    return (numerator % denominator != 0 && ((numerator < 0) != (denominator < 0))) ? quotient - 1 : quotient;
}

// One edge's function E(p) = (b - a) x (p - a), positive inside, stepped per pixel.
struct Edge {
    std::int64_t stepX;
    std::int64_t stepY;
    std::int64_t atOrigin;  // at the centre of the bounds' first pixel, with the fill-rule bias

    Edge(const ScreenVertex& a, const ScreenVertex& b, std::int64_t originX, std::int64_t originY) {
        std::int64_t dx = b.x - a.x;
        std::int64_t dy = b.y - a.y;
        stepX = -dy * SUBPIXELS;
        stepY = dx * SUBPIXELS;
        bool topOrLeft = dy < 0 || (dy == 0 && dx > 0);
        atOrigin = dx * (originY - a.y) - dy * (originX - a.x) - (topOrLeft ? 0 : 1);
    }

    // Narrows [first, last] (pixel steps along the row) to where the edge holds at rowValue.
    void Clip(std::int64_t rowValue, std::int64_t& first, std::int64_t& last) const {
        if (stepX == 0) {
            if (rowValue < 0) {
                last = first - 1;
            }
        } else if (stepX > 0) {
            first = std::max(first, FloorDivide(-rowValue + stepX - 1, stepX));
        } else {
            last = std::min(last, FloorDivide(rowValue, -stepX));
        }
    }
};

glm::vec4 Texel(const Texture2D& texture, int x, int y) {
    const std::uint8_t* p = texture.Pixels().data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(texture.Width()) +
                                                       static_cast<std::size_t>(x)) * Texture2D::BYTES_PER_PIXEL;
    return glm::vec4(p[0], p[1], p[2], p[3]) * (1.0f / 255.0f);
}

// Bilinear, clamped at the edges.
glm::vec4 Sample(const Texture2D& texture, glm::vec2 uv) {
    int width = texture.Width();
    int height = texture.Height();
    float fx = uv.x * static_cast<float>(width) - 0.5f;
    float fy = (1.0f - uv.y) * static_cast<float>(height) - 0.5f;
    float floorX = std::floor(fx);
    float floorY = std::floor(fy);
    float tx = fx - floorX;
    float ty = fy - floorY;
    int x0 = std::clamp(static_cast<int>(floorX), 0, width - 1);
    int y0 = std::clamp(static_cast<int>(floorY), 0, height - 1);
    int x1 = std::clamp(static_cast<int>(floorX) + 1, 0, width - 1);
    int y1 = std::clamp(static_cast<int>(floorY) + 1, 0, height - 1);
    glm::vec4 top = Texel(texture, x0, y0) * (1.0f - tx) + Texel(texture, x1, y0) * tx;
    glm::vec4 bottom = Texel(texture, x0, y1) * (1.0f - tx) + Texel(texture, x1, y1) * tx;
    return top * (1.0f - ty) + bottom * ty;
}

std::uint8_t ToByte(float value) { return static_cast<std::uint8_t>(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f); }

struct Pixel {
    std::uint8_t* color;
    float* depth;
    std::uint8_t* mask;
};

// Interpolates the attributes at one pixel from its barycentric weights.
struct Fragment {
    float z;
    glm::vec4 color;
    glm::vec2 uv;
};

Fragment Interpolate(const ScreenTriangle& t, float w0, float w1, float w2) {
    float invW = w0 * t.v[0].invW + w1 * t.v[1].invW + w2 * t.v[2].invW;
    float w = 1.0f / invW;
    return {w0 * t.v[0].z + w1 * t.v[1].z + w2 * t.v[2].z,
            (t.v[0].colorOverW * w0 + t.v[1].colorOverW * w1 + t.v[2].colorOverW * w2) * w,
            (t.v[0].uvOverW * w0 + t.v[1].uvOverW * w1 + t.v[2].uvOverW * w2) * w};
}

void Shade(const ScreenTriangle& t, const Pixel& pixel, float w0, float w1, float w2) {
    const RasterStyle& style = t.style;
    float z = w0 * t.v[0].z + w1 * t.v[1].z + w2 * t.v[2].z;
    if (style.kind != RasterKind::Mask && !(z < *pixel.depth && z >= -1.0f)) {
        return;
    }
    if (style.mask != MaskTest::None && ((*pixel.mask != 0) != (style.mask == MaskTest::Inside))) {
        return;
    }
    Fragment fragment = Interpolate(t, w0, w1, w2);
    glm::vec4 color = fragment.color;
    if (style.texture) {
        color *= Sample(*style.texture, fragment.uv);
    }
    switch (style.kind) {
        case RasterKind::Opaque:
            *pixel.depth = z;
            pixel.color[0] = ToByte(color.r);
            pixel.color[1] = ToByte(color.g);
            pixel.color[2] = ToByte(color.b);
            pixel.color[3] = 255;
            break;
        case RasterKind::Blend: {
            float alpha = std::clamp(color.a, 0.0f, 1.0f);
            if (alpha <= 0.0f) {
                return;
            }
            glm::vec4 below = glm::vec4(pixel.color[0], pixel.color[1], pixel.color[2], pixel.color[3]) * (1.0f / 255.0f);
            pixel.color[0] = ToByte(color.r * alpha + below.r * (1.0f - alpha));
            pixel.color[1] = ToByte(color.g * alpha + below.g * (1.0f - alpha));
            pixel.color[2] = ToByte(color.b * alpha + below.b * (1.0f - alpha));
            pixel.color[3] = ToByte(alpha + below.a * (1.0f - alpha));
            break;
        }
        case RasterKind::Mask:
            if (color.a > style.alphaCutoff) {
                *pixel.mask = 1;
            }
            break;
    }
}

}  // namespace

void TriangleRasterizer::Fill(const ScreenTriangle& t, const RasterTarget& target, int rowBegin, int rowEnd) {
    int firstRow = std::max(t.minY, rowBegin);
    int lastRow = std::min(t.maxY, rowEnd - 1);
    if (firstRow > lastRow) {
        return;
    }
    const std::int64_t originX = static_cast<std::int64_t>(t.minX) * SUBPIXELS + SUBPIXELS / 2;
    const std::int64_t originY = static_cast<std::int64_t>(firstRow) * SUBPIXELS + SUBPIXELS / 2;
    // Edge i faces vertex i; its value over the area is vertex i's weight.
    const Edge edges[3] = {Edge(t.v[1], t.v[2], originX, originY), Edge(t.v[2], t.v[0], originX, originY),
                           Edge(t.v[0], t.v[1], originX, originY)};
    const float area = static_cast<float>((t.v[1].x - t.v[0].x) * (t.v[2].y - t.v[0].y) -
                                          (t.v[1].y - t.v[0].y) * (t.v[2].x - t.v[0].x));
    const float invArea = 1.0f / area;
    const std::size_t width = static_cast<std::size_t>(target.color.Width());
    std::uint8_t* colors = target.color.Pixels().data();
    for (int row = firstRow; row <= lastRow; ++row) {
        const std::int64_t rowSteps = row - firstRow;
        std::int64_t rowValue[3];
        std::int64_t first = 0;
        std::int64_t last = t.maxX - t.minX;
        for (int i = 0; i < 3; ++i) {
            rowValue[i] = edges[i].atOrigin + edges[i].stepY * rowSteps;
            edges[i].Clip(rowValue[i], first, last);
        }
        for (std::int64_t step = first; step <= last; ++step) {
            float w0 = static_cast<float>(rowValue[0] + edges[0].stepX * step) * invArea;
            float w1 = static_cast<float>(rowValue[1] + edges[1].stepX * step) * invArea;
            float w2 = 1.0f - w0 - w1;
            std::size_t index = static_cast<std::size_t>(row) * width + static_cast<std::size_t>(t.minX + step);
            Shade(t, {colors + index * Texture2D::BYTES_PER_PIXEL, &target.depth[index], &target.mask[index]},
                  std::max(w0, 0.0f), std::max(w1, 0.0f), std::max(w2, 0.0f));
        }
    }
}

}  // namespace engine::render
