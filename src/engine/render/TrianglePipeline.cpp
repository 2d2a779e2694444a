/*
 * Turns clip-space triangles into fixed-point screen triangles ready for rasterizing. Submit sends
 * a triangle inside the guard band straight on and clips others into a polygon, which it cuts into
 * a fan; ToScreen projects the corners, and Emit culls, fixes the winding and works out the pixel
 * box. Results are appended to the caller's vector, and a submitted triangle may add none, one or
 * several.
 */
#include "engine/render/TrianglePipeline.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace engine::render {
namespace {

// Positions beyond this many viewport half-sizes are clipped away.
constexpr float GUARD_BAND = 16.0f;

using Polygon = std::vector<ClipVertex>;

// Interpolates before the division by w, where position, colour and uv all vary linearly along an
// edge.
ClipVertex Lerp(const ClipVertex& a, const ClipVertex& b, float t) {
    return {a.clip + (b.clip - a.clip) * t, a.color + (b.color - a.color) * t, a.uv + (b.uv - a.uv) * t};
}

// Keeps the part of the polygon where distance(vertex) >= 0.
template <typename Distance>
Polygon ClipPolygon(const Polygon& polygon, Distance distance) {
    Polygon kept;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const ClipVertex& current = polygon[i];
        const ClipVertex& next = polygon[(i + 1) % polygon.size()];
        float d0 = distance(current.clip);
        float d1 = distance(next.clip);
        if (d0 >= 0.0f) {
            kept.push_back(current);
        }
        if ((d0 >= 0.0f) != (d1 >= 0.0f)) {
            // The edge crosses the plane here: distances 3 and -1 give t = 0.75. The signs differ,
            // so the divisor cannot be zero.
            kept.push_back(Lerp(current, next, d0 / (d0 - d1)));
        }
    }
    return kept;
}

// Tests the near plane and the widened sides only; the far plane does not take part.
bool InsideGuardBand(const glm::vec4& clip) {
    return clip.z + clip.w >= 0.0f && std::abs(clip.x) <= GUARD_BAND * clip.w &&
           std::abs(clip.y) <= GUARD_BAND * clip.w;
}

int PixelAtOrAfter(std::int64_t subpixel) {
    // The first pixel whose centre is at or right of (below) the position.
    std::int64_t shifted = subpixel - SUBPIXELS / 2 + SUBPIXELS - 1;
    // Integer division truncates towards zero, so negative values are rounded down by hand. If
    // SUBPIXELS were 16, position 24, the centre of pixel 1, would give 1 and position 25 would
    // give 2.
    return static_cast<int>(shifted >= 0 ? shifted / SUBPIXELS : -((-shifted + SUBPIXELS - 1) / SUBPIXELS));
}

// The counterpart for the far edge: with 16 subpixels, 24 gives 1 and 23 gives 0. A span from 17
// to 23 thus begins at 1 and ends at 0, so it is empty.
int PixelAtOrBefore(std::int64_t subpixel) {
    std::int64_t shifted = subpixel - SUBPIXELS / 2;
    return static_cast<int>(shifted >= 0 ? shifted / SUBPIXELS : -((-shifted + SUBPIXELS - 1) / SUBPIXELS));
}

}  // namespace

// The viewport's origin is at the bottom left while rows count downwards: in a target 600 high, y
// 100 and height 200 give a top of 300.
TrianglePipeline::TrianglePipeline(const Rect& viewport, int targetHeight, const RasterTarget& bounds)
    : _left(viewport.x),
      _top(static_cast<float>(targetHeight) - viewport.y - viewport.height),
      _width(viewport.width),
      _height(viewport.height),
      _columnBegin(bounds.columnBegin),
      _columnEnd(bounds.columnEnd),
      _rowBegin(bounds.rowBegin),
      _rowEnd(bounds.rowEnd) {}

ScreenVertex TrianglePipeline::ToScreen(const ClipVertex& vertex) const {
    float invW = 1.0f / vertex.clip.w;
    float x = _left + (vertex.clip.x * invW + 1.0f) * 0.5f * _width;
    float y = _top + (1.0f - vertex.clip.y * invW) * 0.5f * _height;
    // Colour and uv are stored divided by w because only then do they vary linearly on screen;
    // dividing them by the interpolated invW restores the perspective-correct value.
    return {std::llround(static_cast<double>(x) * SUBPIXELS), std::llround(static_cast<double>(y) * SUBPIXELS),
            vertex.clip.z * invW, invW, vertex.color * invW, vertex.uv * invW};
}

void TrianglePipeline::Submit(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c,
                              const RasterStyle& style, std::vector<ScreenTriangle>& out) const {
    // Parts outside the viewport but inside the guard band need no clipping, since Emit limits the
    // pixel box to the bounds.
    if (InsideGuardBand(a.clip) && InsideGuardBand(b.clip) && InsideGuardBand(c.clip)) {
        Emit(ToScreen(a), ToScreen(b), ToScreen(c), style, out);
        return;
    }
    Polygon polygon{a, b, c};
    polygon = ClipPolygon(polygon, [](const glm::vec4& p) { return p.z + p.w; });
    // Axis 0 is x and 1 is y, each clipped on both sides; fewer than three corners means nothing
    // is left.
    for (int axis = 0; axis < 2 && polygon.size() >= 3; ++axis) {
        polygon = ClipPolygon(polygon, [axis](const glm::vec4& p) { return GUARD_BAND * p.w - p[axis]; });
        polygon = ClipPolygon(polygon, [axis](const glm::vec4& p) { return GUARD_BAND * p.w + p[axis]; });
    }
    // A polygon of n corners gives n - 2 triangles around its first corner, and none when n is
    // below 3.
    for (std::size_t i = 2; i < polygon.size(); ++i) {
        Emit(ToScreen(polygon[0]), ToScreen(polygon[i - 1]), ToScreen(polygon[i]), style, out);
    }
}

void TrianglePipeline::Emit(ScreenVertex a, ScreenVertex b, ScreenVertex c, const RasterStyle& style,
                            std::vector<ScreenTriangle>& out) const {
    // Twice the signed area; with y pointing down, a positive value means clockwise on screen,
    // which is the front face.
    std::int64_t area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (area == 0 || (area < 0 && style.cullBackFaces)) {
        return;
    }
    if (area < 0) {
        // Swapping two corners flips the sign, so each emitted triangle has a positive area.
        std::swap(b, c);
    }
    ScreenTriangle triangle{{a, b, c},
                            std::max(_columnBegin, PixelAtOrAfter(std::min({a.x, b.x, c.x}))),
                            std::min(_columnEnd - 1, PixelAtOrBefore(std::max({a.x, b.x, c.x}))),
                            std::max(_rowBegin, PixelAtOrAfter(std::min({a.y, b.y, c.y}))),
                            std::min(_rowEnd - 1, PixelAtOrBefore(std::max({a.y, b.y, c.y}))),
                            style};
    // The box is empty when the triangle misses the bounds or slips between pixel centres.
    if (triangle.minX <= triangle.maxX && triangle.minY <= triangle.maxY) {
        out.push_back(triangle);
    }
}

}  // namespace engine::render
