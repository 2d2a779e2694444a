#pragma once

#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/media/Texture2D.h"

namespace engine::render {

// How a triangle's pixels are written.
enum class RasterKind {
    Opaque,  // depth tested and written, colour replaced
    Blend,   // depth tested, colour blended by alpha
    Mask,    // marks the mask buffer where the texture's alpha is above the cut-off
};

enum class MaskTest { None, Inside, Outside };

// What a drawn triangle's pixels take from the draw call.
struct RasterStyle {
    RasterKind kind = RasterKind::Opaque;
    const Texture2D* texture = nullptr;
    MaskTest mask = MaskTest::None;
    float alphaCutoff = 0.0f;
    bool cullBackFaces = true;
};

// A vertex after the camera's projection; colour and texture coordinates
// ((0, 0) the texture's bottom-left) interpolate in perspective.
struct ClipVertex {
    glm::vec4 clip;
    glm::vec4 color;
    glm::vec2 uv;
};

// Screen positions are fixed point, SUBPIXELS to a pixel, y growing downwards
// (rows top first), so shared edges are decided exactly.
inline constexpr std::int64_t SUBPIXEL_BITS = 8;
inline constexpr std::int64_t SUBPIXELS = std::int64_t{1} << SUBPIXEL_BITS;

struct ScreenVertex {
    std::int64_t x;
    std::int64_t y;
    float z;     // depth, -1 at the near plane and 1 at the far one
    float invW;  // 1 / clip w
    glm::vec4 colorOverW;
    glm::vec2 uvOverW;
};

// A triangle ready to fill: corners ordered so their signed area is positive,
// pixel bounds inclusive and inside the viewport.
struct ScreenTriangle {
    ScreenVertex v[3];
    int minX;
    int maxX;
    int minY;
    int maxY;
    RasterStyle style;
};

// The buffers one camera draws into, with the viewport's pixel bounds
// (columns and rows, end excluded). The colour is the target texture's
// pixels, taken once before drawing starts, so the bands drawn on other
// threads do not count as changes of the texture one by one.
struct RasterTarget {
    std::uint8_t* color;  // RGBA8, rows top first
    int width;
    int height;
    std::vector<float>& depth;         // per pixel of the target
    std::vector<std::uint8_t>& mask;   // per pixel of the target
    int columnBegin;
    int columnEnd;
    int rowBegin;
    int rowEnd;
};

}  // namespace engine::render
