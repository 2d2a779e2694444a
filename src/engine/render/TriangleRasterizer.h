#pragma once

#include "engine/render/RasterTypes.h"

namespace engine::render {

// Fills screen triangles into the rows [rowBegin, rowEnd) of a target: the
// pixels whose centres lie inside (a centre on an edge belongs to the
// triangle on the edge's top or left side only), with depth, colour and
// texture interpolated in perspective and the texture sampled bilinearly.
class TriangleRasterizer {
public:
    static void Fill(const ScreenTriangle& triangle, const RasterTarget& target, int rowBegin, int rowEnd);
};

}  // namespace engine::render
