/*
 * Turns one screen triangle into pixels. Fill limits it to the caller's rows, builds three integer
 * edge functions and derives the barycentric weights from them; Attributes turns those into linear
 * values for depth, 1/w, colour and texture coordinates. FillRows then cuts each row to the span
 * inside all three edges and tests and shades its pixels. Coverage is decided in integers and
 * attributes in floating point, but both count columns from minX and rows from the first row
 * filled, so the two origins must stay the same.
 */
#include "engine/render/TriangleRasterizer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace engine::render {
namespace {

// Rounds towards minus infinity where C++ division truncates towards zero: for -7 / 2 the quotient
// is -3 with a remainder and differing signs, so the result is -4.
std::int64_t FloorDivide(std::int64_t numerator, std::int64_t denominator) {
    std::int64_t quotient = numerator / denominator;
    return (numerator % denominator != 0 && ((numerator < 0) != (denominator < 0))) ? quotient - 1 : quotient;
}

// One edge's function E(p) = (b - a) x (p - a), positive inside, stepped per pixel.
struct Edge {
    std::int64_t stepX;
    std::int64_t stepY;
    std::int64_t exact;     // at the centre of the bounds' first pixel
    std::int64_t atOrigin;  // the same with the fill-rule bias

    Edge(const ScreenVertex& a, const ScreenVertex& b, std::int64_t originX, std::int64_t originY) {
        std::int64_t dx = b.x - a.x;
        std::int64_t dy = b.y - a.y;
        stepX = -dy * SUBPIXELS;
        stepY = dx * SUBPIXELS;
        // Rows count downwards and the inside is positive, so dy < 0 is a left edge and a flat
        // edge with dx > 0 a top edge.
        bool topOrLeft = dy < 0 || (dy == 0 && dx > 0);
        exact = dx * (originY - a.y) - dy * (originX - a.x);
        // E is an integer, so taking 1 off turns the test E > 0 into value >= 0. A centre on an
        // edge shared by two adjoining triangles is then drawn by exactly one of them.
        atOrigin = exact - (topOrLeft ? 0 : 1);
    }

    // Narrows [first, last] (pixel steps along the row) to where the edge holds at rowValue.
    void Clip(std::int64_t rowValue, std::int64_t& first, std::int64_t& last) const {
        if (stepX == 0) {
            if (rowValue < 0) {
                last = first - 1;
            }
        } else if (stepX > 0) {
            // Solves rowValue + stepX * step >= 0 for the smallest step, rounding up: with
            // rowValue -10 and stepX 4 it is 13 / 4 = 3, where the value is 2; step 2 still gives
            // -2.
            first = std::max(first, FloorDivide(-rowValue + stepX - 1, stepX));
        } else {
            // The largest step, rounded down. For rowValue -1 and stepX -4 it is -1, which empties
            // a span starting at 0; truncation would give 0 and let in a pixel outside the edge.
            last = std::min(last, FloorDivide(rowValue, -stepX));
        }
    }
};

// A value that is linear over the screen: at the first pixel, per column, per row.
struct Linear {
    float origin = 0.0f;
    float perColumn = 0.0f;
    float perRow = 0.0f;

    // Computed from the origin each time rather than by adding up steps, so rounding errors do not
    // grow along a row.
    float At(float column, float row) const { return origin + perColumn * column + perRow * row; }
};

// The barycentric weights as linear values, for setting up any attribute.
struct Weights {
    std::array<double, 3> origin;
    std::array<double, 3> perColumn;
    std::array<double, 3> perRow;

    Linear Of(float a0, float a1, float a2) const {
        auto combine = [&](const std::array<double, 3>& w) {
            return static_cast<float>(w[0] * a0 + w[1] * a1 + w[2] * a2);
        };
        return {combine(origin), combine(perColumn), combine(perRow)};
    }
};

// A texture read in place, sampled bilinearly and clamped at its edges.
struct TextureView {
    const std::uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;

    TextureView() = default;
    // Borrows the texture's pixels, so the texture must outlive the view and keep its storage.
    explicit TextureView(const Texture2D& texture)
        : pixels(texture.Pixels().data()), width(texture.Width()), height(texture.Height()) {}

    std::uint32_t Texel(int x, int y) const {
        std::uint32_t packed;
        std::memcpy(&packed,
                    pixels + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) *
                                 Texture2D::BYTES_PER_PIXEL,
                    sizeof packed);
        return packed;
    }

    // Blends two packed RGBA8 texels, weight t of 256 on b, two channels per multiply.
    static std::uint32_t Lerp(std::uint32_t a, std::uint32_t b, std::uint32_t t) {
        constexpr std::uint32_t EVEN = 0x00FF00FFu;
        // Each channel has 16 bits to itself and 255 * 256 = 65280 fits in them, so neighbours do
        // not spill over. With a = 200, b = 100 and t = 64 a channel becomes (38400 + 6400) >> 8 =
        // 175.
        std::uint32_t even = (((a & EVEN) * (256 - t) + (b & EVEN) * t) >> 8) & EVEN;
        std::uint32_t odd = ((((a >> 8) & EVEN) * (256 - t) + ((b >> 8) & EVEN) * t) >> 8) & EVEN;
        return even | (odd << 8);
    }

    // The four texels around a point and the weights between them, 0 to 256.
    struct Footprint {
        int x0;
        int x1;
        int y0;
        int y1;
        std::uint32_t tx;
        std::uint32_t ty;
    };

    Footprint Around(glm::vec2 uv) const {
        // Texel centres lie at half positions, hence the 0.5: u = 0.5 over a width of 4 gives 1.5,
        // so columns 1 and 2 with tx = 128. Limiting to -1 and width keeps the casts in range, and
        // past the edge both columns become the edge texel.
        float fx = std::clamp(uv.x * static_cast<float>(width) - 0.5f, -1.0f, static_cast<float>(width));
        float fy = std::clamp((1.0f - uv.y) * static_cast<float>(height) - 0.5f, -1.0f, static_cast<float>(height));
        // Offset so truncation floors; the clamp keeps the sum positive.
        int floorX = static_cast<int>(fx + 2.0f) - 2;
        int floorY = static_cast<int>(fy + 2.0f) - 2;
        return {std::clamp(floorX, 0, width - 1),
                std::clamp(floorX + 1, 0, width - 1),
                std::clamp(floorY, 0, height - 1),
                std::clamp(floorY + 1, 0, height - 1),
                static_cast<std::uint32_t>((fx - static_cast<float>(floorX)) * 256.0f),
                static_cast<std::uint32_t>((fy - static_cast<float>(floorY)) * 256.0f)};
    }

    std::uint32_t SamplePacked(glm::vec2 uv) const {
        Footprint f = Around(uv);
        return Lerp(Lerp(Texel(f.x0, f.y0), Texel(f.x1, f.y0), f.tx), Lerp(Texel(f.x0, f.y1), Texel(f.x1, f.y1), f.tx),
                    f.ty);
    }

    // The alpha channel alone, 0 to 1, for masks.
    float SampleAlpha(glm::vec2 uv) const {
        Footprint f = Around(uv);
        auto alpha = [&](int x, int y) {
            return static_cast<std::uint32_t>(pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                                      static_cast<std::size_t>(x)) *
                                                         Texture2D::BYTES_PER_PIXEL +
                                                     3]);
        };
        // Kept at full scale through both blends: the largest sum, 255 * 65536, is below 2^24, so
        // it fits the integer and converts to float exactly. Lerp would drop the low 8 bits after
        // each step.
        std::uint32_t top = alpha(f.x0, f.y0) * (256 - f.tx) + alpha(f.x1, f.y0) * f.tx;
        std::uint32_t bottom = alpha(f.x0, f.y1) * (256 - f.tx) + alpha(f.x1, f.y1) * f.tx;
        return static_cast<float>(top * (256 - f.ty) + bottom * f.ty) * (1.0f / (255.0f * 65536.0f));
    }

    glm::vec4 Sample(glm::vec2 uv) const {
        std::uint32_t packed = SamplePacked(uv);
        std::uint8_t bytes[4];
        std::memcpy(bytes, &packed, sizeof bytes);
        return glm::vec4(bytes[0], bytes[1], bytes[2], bytes[3]) * (1.0f / 255.0f);
    }
};

std::uint8_t ToByte(float value) { return static_cast<std::uint8_t>(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f); }

// Everything a triangle's pixels interpolate, set up once per fill.
struct Attributes {
    Linear z;
    Linear invW;
    std::array<Linear, 4> colorOverW;
    std::array<Linear, 2> uvOverW;
    bool perspective;    // w differs across the triangle
    bool uniformColor;   // one colour all over
    glm::vec4 color;     // that colour
    float w;             // the w of a triangle without perspective

    Attributes(const ScreenTriangle& t, const Weights& weights) {
        const ScreenVertex* v = t.v;
        // z is linear on the screen as it stands, while colour and uv are linear only after
        // division by w, so they are carried that way and multiplied by w at the pixel.
        z = weights.Of(v[0].z, v[1].z, v[2].z);
        invW = weights.Of(v[0].invW, v[1].invW, v[2].invW);
        for (int c = 0; c < 4; ++c) {
            colorOverW[c] = weights.Of(v[0].colorOverW[c], v[1].colorOverW[c], v[2].colorOverW[c]);
        }
        for (int c = 0; c < 2; ++c) {
            uvOverW[c] = weights.Of(v[0].uvOverW[c], v[1].uvOverW[c], v[2].uvOverW[c]);
        }
        perspective = !(v[0].invW == v[1].invW && v[1].invW == v[2].invW);
        w = 1.0f / v[0].invW;
        glm::vec4 first = v[0].colorOverW / v[0].invW;
        // Compares exactly. If rounding makes equal colours differ, the pixels just take the
        // slower interpolated path.
        uniformColor = first == v[1].colorOverW / v[1].invW && first == v[2].colorOverW / v[2].invW;
        color = first;
    }
};

// The kind is a template parameter so that its tests are settled at compile time and not in the
// pixel loop. The triangle's bounds must lie within the target, since the buffer index is not
// checked.
template <RasterKind KIND>
void FillRows(const ScreenTriangle& t, const RasterTarget& target, const Edge (&edges)[3], const Attributes& a,
              int firstRow, int lastRow) {
    const RasterStyle& style = t.style;
    const bool textured = style.texture != nullptr;
    const TextureView texture = textured ? TextureView(*style.texture) : TextureView();
    const std::size_t width = static_cast<std::size_t>(target.width);
    std::uint8_t* colors = target.color;
    for (int row = firstRow; row <= lastRow; ++row) {
        const std::int64_t rowSteps = row - firstRow;
        std::int64_t first = 0;
        std::int64_t last = t.maxX - t.minX;
        for (const Edge& edge : edges) {
            edge.Clip(edge.atOrigin + edge.stepY * rowSteps, first, last);
        }
        const auto rowF = static_cast<float>(rowSteps);
        const std::size_t rowStart = static_cast<std::size_t>(row) * width + static_cast<std::size_t>(t.minX);
        for (std::int64_t step = first; step <= last; ++step) {
            const auto column = static_cast<float>(step);
            const std::size_t index = rowStart + static_cast<std::size_t>(step);
            std::uint8_t* mask = &target.mask[index];
            float z = a.z.At(column, rowF);
            float* depth = &target.depth[index];
            if constexpr (KIND != RasterKind::Mask) {
                // Strictly nearer wins, so at equal depth the pixel drawn first stays. The depth
                // and mask tests come before the division and the texture read, so hidden pixels
                // cost little.
                if (!(z < *depth && z >= -1.0f)) {
                    continue;
                }
                if (style.mask != MaskTest::None && ((*mask != 0) != (style.mask == MaskTest::Inside))) {
                    continue;
                }
            }
            float w = a.perspective ? 1.0f / a.invW.At(column, rowF) : a.w;
            if constexpr (KIND == RasterKind::Mask) {
                glm::vec2 uv = glm::vec2(a.uvOverW[0].At(column, rowF), a.uvOverW[1].At(column, rowF)) * w;
                // Sets the mask but does not clear it, so several triangles add up to a union. An
                // alpha equal to the cutoff leaves the pixel unmarked.
                if ((textured ? texture.SampleAlpha(uv) : 1.0f) > style.alphaCutoff) {
                    *mask = 1;
                }
                continue;
            }
            glm::vec4 color = a.uniformColor ? a.color
                                             : glm::vec4(a.colorOverW[0].At(column, rowF), a.colorOverW[1].At(column, rowF),
                                                         a.colorOverW[2].At(column, rowF), a.colorOverW[3].At(column, rowF)) *
                                                   w;
            if (textured) {
                color *= texture.Sample(glm::vec2(a.uvOverW[0].At(column, rowF), a.uvOverW[1].At(column, rowF)) * w);
            }
            std::uint8_t* pixel = colors + index * Texture2D::BYTES_PER_PIXEL;
            if constexpr (KIND == RasterKind::Opaque) {
                *depth = z;
                pixel[0] = ToByte(color.r);
                pixel[1] = ToByte(color.g);
                pixel[2] = ToByte(color.b);
                pixel[3] = 255;
            } else if constexpr (KIND == RasterKind::Blend) {
                float alpha = std::clamp(color.a, 0.0f, 1.0f);
                if (alpha <= 0.0f) {
                    continue;
                }
                // Also scales the old byte to 0 to 1. Red 1 at alpha 0.25 over 100 gives 0.25 +
                // 100 * 0.75 / 255 = 0.544, stored as 139. Depth is not written, so blended
                // triangles do not hide what is drawn later.
                float keep = (1.0f - alpha) * (1.0f / 255.0f);
                pixel[0] = ToByte(color.r * alpha + static_cast<float>(pixel[0]) * keep);
                pixel[1] = ToByte(color.g * alpha + static_cast<float>(pixel[1]) * keep);
                pixel[2] = ToByte(color.b * alpha + static_cast<float>(pixel[2]) * keep);
                pixel[3] = ToByte(alpha + static_cast<float>(pixel[3]) * keep);
            }
        }
    }
}

}  // namespace

void TriangleRasterizer::Fill(const ScreenTriangle& t, const RasterTarget& target, int rowBegin, int rowEnd) {
    int firstRow = std::max(t.minY, rowBegin);
    int lastRow = std::min(t.maxY, rowEnd - 1);
    if (firstRow > lastRow) {
        return;
    }
    // Half a pixel is added because coverage is decided at centres. Starting at firstRow instead
    // of minY gives the same coverage, since the edge steps are exact.
    const std::int64_t originX = static_cast<std::int64_t>(t.minX) * SUBPIXELS + SUBPIXELS / 2;
    const std::int64_t originY = static_cast<std::int64_t>(firstRow) * SUBPIXELS + SUBPIXELS / 2;
    // Edge i faces vertex i; its exact value over the area is vertex i's weight.
    const Edge edges[3] = {Edge(t.v[1], t.v[2], originX, originY), Edge(t.v[2], t.v[0], originX, originY),
                           Edge(t.v[0], t.v[1], originX, originY)};
    // Twice the triangle's signed area, and also the sum of the three exact edge values at a
    // point, which makes the weights add up to 1. It must not be zero.
    const double area = static_cast<double>((t.v[1].x - t.v[0].x) * (t.v[2].y - t.v[0].y) -
                                            (t.v[1].y - t.v[0].y) * (t.v[2].x - t.v[0].x));
    Weights weights{};
    for (int i = 0; i < 3; ++i) {
        // Uses exact rather than atOrigin, as the fill-rule bias would shift the weights.
        weights.origin[i] = static_cast<double>(edges[i].exact) / area;
        weights.perColumn[i] = static_cast<double>(edges[i].stepX) / area;
        weights.perRow[i] = static_cast<double>(edges[i].stepY) / area;
    }
    Attributes attributes(t, weights);
    switch (t.style.kind) {
        case RasterKind::Opaque: FillRows<RasterKind::Opaque>(t, target, edges, attributes, firstRow, lastRow); break;
        case RasterKind::Blend: FillRows<RasterKind::Blend>(t, target, edges, attributes, firstRow, lastRow); break;
        case RasterKind::Mask: FillRows<RasterKind::Mask>(t, target, edges, attributes, firstRow, lastRow); break;
    }
}

}  // namespace engine::render
