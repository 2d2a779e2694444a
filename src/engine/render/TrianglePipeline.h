#pragma once

#include <vector>

#include "engine/core/Rect.h"
#include "engine/render/RasterTypes.h"

namespace engine::render {

// Takes projected triangles to the screen: clips them at the near plane (and
// at a guard band far outside the view, so fixed-point positions stay
// small), divides by w, maps them into the viewport, drops back faces when
// asked, and appends what is left as screen triangles.
class TrianglePipeline {
public:
    // viewport: pixels of the target, origin at its bottom left; bounds: the
    // pixel bounds to fill (the viewport's, clamped to the target).
    TrianglePipeline(const Rect& viewport, int targetHeight, const RasterTarget& bounds);

    void Submit(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c, const RasterStyle& style,
                std::vector<ScreenTriangle>& out) const;

private:
    ScreenVertex ToScreen(const ClipVertex& vertex) const;
    void Emit(ScreenVertex a, ScreenVertex b, ScreenVertex c, const RasterStyle& style,
              std::vector<ScreenTriangle>& out) const;

    float _left;
    float _top;  // in rows from the target's top
    float _width;
    float _height;
    int _columnBegin;
    int _columnEnd;
    int _rowBegin;
    int _rowEnd;
};

}  // namespace engine::render
