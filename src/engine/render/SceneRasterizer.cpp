/*
 * Renders cameras into textures on the CPU. RenderCameras orders the cameras and hands each to
 * Render, which draws straight into the target or, when the camera has active effects, into a
 * picture of the viewport that passes through the effects before it is copied back. Impl::Draw
 * does the drawing: it builds the SceneDrawList on the calling thread, painting canvases on the
 * way, and then lets BandWorkers fill separate bands of rows. The depth, mask and canvas buffers
 * live in Impl and are reused from draw to draw, so draws must not overlap.
 */
#include "engine/render/SceneRasterizer.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "engine/render/BandWorkers.h"
#include "engine/render/SceneDrawList.h"
#include "engine/render/TriangleRasterizer.h"
#include "engine/render/TrianglePipeline.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/PostProcessEffect.h"
#include "engine/ui/Canvas.h"

namespace engine::render {
namespace {

// Rows a band gets at least, so tiny viewports are not split into slivers.
constexpr int MINIMUM_BAND_ROWS = 16;

struct PixelBounds {
    int columnBegin;
    int columnEnd;
    int rowBegin;
    int rowEnd;
};

// The viewport's pixels in a target, rows top first, clamped to the target.
PixelBounds BoundsOf(const Rect& viewport, const Texture2D& target) {
    int width = target.Width();
    int height = target.Height();
    // Both edges are rounded as positions, not the width, so viewports that share an edge at 100.5
    // both place it at column 101, without a gap or an overlap.
    auto column = [&](float x) { return std::clamp(static_cast<int>(std::lround(x)), 0, width); };
    // Viewports count y from the bottom: in a target 100 rows high, y 0 to 25 becomes rows 75 to
    // 100. The upper edge therefore gives rowBegin.
    auto row = [&](float y) { return std::clamp(height - static_cast<int>(std::lround(y)), 0, height); };
    return {column(viewport.x), column(viewport.x + viewport.width), row(viewport.y + viewport.height),
            row(viewport.y)};
}

void FillRows(const RasterTarget& target, int rowBegin, int rowEnd, const Color& color) {
    // Clamping comes before the conversion, because a channel above 1 would not fit in a byte; 0.5
    // becomes 128.
    Color32 value{static_cast<std::uint8_t>(std::lround(std::clamp(color.r, 0.0f, 1.0f) * 255.0f)),
                  static_cast<std::uint8_t>(std::lround(std::clamp(color.g, 0.0f, 1.0f) * 255.0f)),
                  static_cast<std::uint8_t>(std::lround(std::clamp(color.b, 0.0f, 1.0f) * 255.0f)),
                  static_cast<std::uint8_t>(std::lround(std::clamp(color.a, 0.0f, 1.0f) * 255.0f))};
    for (int row = rowBegin; row < rowEnd; ++row) {
        auto* pixel = reinterpret_cast<Color32*>(target.color) + static_cast<std::ptrdiff_t>(row) * target.width;
        std::fill(pixel + target.columnBegin, pixel + target.columnEnd, value);
    }
}

void CopyInto(const Texture2D& source, Texture2D& target, const PixelBounds& bounds) {
    std::uint8_t* pixels = target.Pixels().data();
    const std::size_t rowBytes = static_cast<std::size_t>(target.Width()) * Texture2D::BYTES_PER_PIXEL;
    for (int row = bounds.rowBegin; row < bounds.rowEnd; ++row) {
        // The source holds the viewport alone, so its row 0 belongs at rowBegin. It must be at
        // least as large as the bounds.
        auto from = source.Row(row - bounds.rowBegin);
        std::copy_n(from.begin(), static_cast<std::size_t>(bounds.columnEnd - bounds.columnBegin) * Texture2D::BYTES_PER_PIXEL,
                    pixels + static_cast<std::size_t>(row) * rowBytes +
                        static_cast<std::size_t>(bounds.columnBegin) * Texture2D::BYTES_PER_PIXEL);
    }
}

std::vector<scene3d::PostProcessEffect*> EffectsOf(const scene3d::Camera& camera) {
    std::vector<scene3d::PostProcessEffect*> effects;
    // Effects run in the order the node returns them. Leaving out the inactive ones here lets
    // Render take its direct path when none remain.
    for (auto* effect : camera.node().GetComponents<scene3d::PostProcessEffect>()) {
        if (effect->isActiveAndEnabled()) {
            effects.push_back(effect);
        }
    }
    return effects;
}

}  // namespace

struct SceneRasterizer::Impl {
    explicit Impl(int threadCount) : workers(std::max(1, threadCount)) {}

    BandWorkers workers;
    CanvasPainter painter;
    // Both buffers cover the whole target and are indexed by its pixels, even when the viewport is
    // only a part of it.
    std::vector<float> depth;
    std::vector<std::uint8_t> mask;
    // Kept from one draw to the next while the canvas is still drawn.
    std::map<const ui::Canvas*, std::unique_ptr<Texture2D>> canvasPictures;
    std::set<const ui::Canvas*> paintedCanvases;

    // Called back from the SceneDrawList constructor for each canvas it wants to show. Returns
    // null without a painter, and the canvas is then left out.
    const Texture2D* PaintCanvas(ui::Canvas& canvas) {
        if (!painter) {
            return nullptr;
        }
        Rect area = canvas.pixelRect();
        // Fractions round up so that no part of the canvas is cut off, 100.2 giving 101, and an
        // empty area still gets one pixel.
        int width = std::clamp(static_cast<int>(std::ceil(area.width)), 1, Texture2D::MAX_SIDE);
        int height = std::clamp(static_cast<int>(std::ceil(area.height)), 1, Texture2D::MAX_SIDE);
        paintedCanvases.insert(&canvas);
        auto& picture = canvasPictures[&canvas];
        if (!picture || picture->Width() != width || picture->Height() != height) {
            picture = std::make_unique<Texture2D>(width, height);
        } else {
            // A reused picture still shows the last drawing, so it is cleared to transparent
            // before the painter runs.
            std::fill(picture->Pixels().begin(), picture->Pixels().end(), std::uint8_t{0});
        }
        painter(canvas, *picture);
        return picture.get();
    }

    void Draw(const scene3d::Camera& camera, const Rect& viewport, Texture2D& target) {
        PixelBounds bounds = BoundsOf(viewport, target);
        if (bounds.columnBegin >= bounds.columnEnd || bounds.rowBegin >= bounds.rowEnd) {
            return;
        }
        std::size_t pixels = static_cast<std::size_t>(target.Width()) * static_cast<std::size_t>(target.Height());
        // Resizing does not reset old values; each band clears its own rows of the viewport below.
        depth.resize(pixels);
        mask.resize(pixels);
        RasterTarget raster{target.Pixels().data(), target.Width(), target.Height(), depth, mask,
                            bounds.columnBegin, bounds.columnEnd, bounds.rowBegin, bounds.rowEnd};
        TrianglePipeline pipeline(viewport, target.Height(), raster);
        // Must be emptied before the list is built, as building it records the canvases painted
        // for this draw.
        paintedCanvases.clear();
        SceneDrawList list(camera, pipeline, [this](ui::Canvas& canvas) { return PaintCanvas(canvas); });
        // Runs only after the list is complete, and drops just the pictures this draw did not
        // paint, since the list's triangles point into the others.
        std::erase_if(canvasPictures, [this](const auto& entry) { return !paintedCanvases.contains(entry.first); });

        int rows = bounds.rowEnd - bounds.rowBegin;
        // With 4 threads, 100 rows give 6 bands and 1080 rows the upper limit of 8. Two bands per
        // thread let a thread that finishes early take on more work.
        int bands = std::clamp(rows / MINIMUM_BAND_ROWS, 1, workers.threadCount() * 2);
        bool clearColor = camera.clearFlags() == scene3d::Camera::ClearFlags::SolidColor;
        workers.Run(bands, [&](int band) {
            // Each band ends where the next begins, so every row belongs to exactly one: 100 rows
            // in 6 bands split at 16, 33, 50, 66 and 83. Threads thus write to separate rows and
            // need no locks.
            int rowBegin = bounds.rowBegin + rows * band / bands;
            int rowEnd = bounds.rowBegin + rows * (band + 1) / bands;
            if (clearColor) {
                FillRows(raster, rowBegin, rowEnd, camera.backgroundColor());
            }
            for (int row = rowBegin; row < rowEnd; ++row) {
                std::size_t start = static_cast<std::size_t>(row) * static_cast<std::size_t>(raster.width);
                // Depth 1 is the far plane. Depth and mask are reset whatever the clear flags say;
                // only the colour may be kept.
                std::fill(depth.begin() + static_cast<std::ptrdiff_t>(start + bounds.columnBegin),
                          depth.begin() + static_cast<std::ptrdiff_t>(start + bounds.columnEnd), 1.0f);
                std::fill(mask.begin() + static_cast<std::ptrdiff_t>(start + bounds.columnBegin),
                          mask.begin() + static_cast<std::ptrdiff_t>(start + bounds.columnEnd), std::uint8_t{0});
            }
            // Blended triangles test against the mask and the meshes' depth, so both lists must be
            // filled before them. Each band keeps this order for its own rows and need not wait
            // for the others.
            for (const auto* triangles : {&list.opaque(), &list.masks(), &list.blended()}) {
                for (const ScreenTriangle& triangle : *triangles) {
                    TriangleRasterizer::Fill(triangle, raster, rowBegin, rowEnd);
                }
            }
        });
    }
};

SceneRasterizer::SceneRasterizer(int threadCount) : _impl(std::make_unique<Impl>(threadCount)) {}

SceneRasterizer::~SceneRasterizer() = default;

void SceneRasterizer::SetCanvasPainter(CanvasPainter painter) { _impl->painter = std::move(painter); }

void SceneRasterizer::Render(const scene3d::Camera& camera, Texture2D& target) {
    Rect viewport = camera.pixelRect();
    auto effects = EffectsOf(camera);
    if (effects.empty()) {
        _impl->Draw(camera, viewport, target);
        return;
    }
    // Effects see the viewport alone, as a picture of its own.
    PixelBounds bounds = BoundsOf(viewport, target);
    int width = bounds.columnEnd - bounds.columnBegin;
    int height = bounds.rowEnd - bounds.rowBegin;
    if (width <= 0 || height <= 0) {
        return;
    }
    auto picture = std::make_unique<Texture2D>(width, height);
    // A camera that clears nothing draws over what the target already shows, so that part is
    // copied in first.
    if (camera.clearFlags() == scene3d::Camera::ClearFlags::Nothing) {
        for (int row = 0; row < height; ++row) {
            auto from = std::as_const(target).Row(bounds.rowBegin + row);
            std::copy_n(from.begin() + static_cast<std::ptrdiff_t>(bounds.columnBegin) * Texture2D::BYTES_PER_PIXEL,
                        static_cast<std::size_t>(width) * Texture2D::BYTES_PER_PIXEL, picture->Row(row).begin());
        }
    }
    // The picture is exactly as large as the viewport, so the viewport moves to its origin.
    _impl->Draw(camera, {0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)}, *picture);
    for (auto* effect : effects) {
        // Each effect reads one picture and writes another; its output then becomes the next
        // effect's input, and the previous picture is freed.
        auto processed = std::make_unique<Texture2D>(width, height);
        effect->OnRenderImage(*picture, *processed);
        picture = std::move(processed);
    }
    CopyInto(*picture, target, bounds);
}

void SceneRasterizer::RenderCameras(Texture2D& frame) {
    // The partition is stable, so cameras within each of the two groups keep the order allCameras
    // gave them.
    auto cameras = scene3d::Camera::allCameras();
    // Texture cameras first, so the frame shows what they filmed in this frame.
    std::stable_partition(cameras.begin(), cameras.end(),
                          [](const scene3d::Camera* camera) { return camera->targetTexture() != nullptr; });
    for (const scene3d::Camera* camera : cameras) {
        const auto& texture = camera->targetTexture();
        Render(*camera, texture ? texture->Surface() : frame);
    }
}

}  // namespace engine::render
