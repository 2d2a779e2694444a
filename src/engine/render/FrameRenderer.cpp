/*
 * Produces the application's RGBA frame on the CPU and redraws it only when something feeding it
 * has moved. RenderFrame updates the cameras that film into textures, collects the canvas
 * commands, asks NeedsDraw, and then serves captures from whichever frame is current. A draw
 * passes through two pixel stores: cameras write a straight-alpha texture, Import carries it into
 * a Cairo surface, the compositor paints the canvases there, and Export copies the result back.
 * Each finished draw leaves behind its command list and change count, against which the next call
 * compares.
 */
#include "engine/render/FrameRenderer.h"

#include <algorithm>
#include <utility>

#include <cairo.h>

#include "engine/core/Application.h"
#include "engine/core/ChangeCounter.h"
#include "engine/core/Screen.h"
#include "engine/render/CanvasCompositor.h"
#include "engine/render/CanvasTexturePainter.h"
#include "engine/render/DrawListBuilder.h"
#include "engine/render/SceneRasterizer.h"
#include "engine/render/TextureCameraRenderer.h"
#include "engine/render/ScreenCapture.h"
#include "engine/scene3d/Camera.h"

namespace engine::render {
namespace {

constexpr Color32 OPAQUE_BLACK{0, 0, 0, 255};

// The stride is in bytes and may exceed four times the width, so the offset is added before the
// cast to 32-bit pixels.
std::uint32_t* SurfaceRow(cairo_surface_t* surface, int y) {
    return reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface) +
                                            static_cast<std::ptrdiff_t>(y) * cairo_image_surface_get_stride(surface));
}

// The frame (straight alpha) composited over black into the surface.
void Import(const Texture2D& frame, cairo_surface_t* surface) {
    cairo_surface_flush(surface);
    for (int y = 0; y < frame.Height(); ++y) {
        auto source = frame.Row(y);
        std::uint32_t* target = SurfaceRow(surface, y);
        for (int x = 0; x < frame.Width(); ++x) {
            const std::uint8_t* p = source.data() + static_cast<std::size_t>(x) * Texture2D::BYTES_PER_PIXEL;
            // Adding 127 rounds to nearest: c = 200 at alpha 128 gives 25727 / 255 = 100, and
            // alpha 255 returns c unchanged.
            auto over = [alpha = std::uint32_t{p[3]}](std::uint8_t c) { return (c * alpha + 127) / 255; };
            target[x] = 0xFF000000u | over(p[0]) << 16 | over(p[1]) << 8 | over(p[2]);
        }
    }
    // Cairo has to be told that its memory was written directly, or later drawing could use stale
    // contents.
    cairo_surface_mark_dirty(surface);
}

// The surface is opaque (RGB24), so no alpha needs undoing.
void Export(cairo_surface_t* surface, Texture2D& frame) {
    // Completes any pending Cairo drawing before the pixels are read from memory.
    cairo_surface_flush(surface);
    auto pixels = frame.Pixels();
    for (int y = 0; y < frame.Height(); ++y) {
        const std::uint32_t* source = SurfaceRow(surface, y);
        std::uint8_t* target = pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.Width()) *
                                                   Texture2D::BYTES_PER_PIXEL;
        for (int x = 0; x < frame.Width(); ++x, target += Texture2D::BYTES_PER_PIXEL) {
            std::uint32_t p = source[x];
            target[0] = static_cast<std::uint8_t>(p >> 16);
            target[1] = static_cast<std::uint8_t>(p >> 8);
            target[2] = static_cast<std::uint8_t>(p);
            target[3] = 255;
        }
    }
}

}  // namespace

// Owns the Cairo surface through a raw pointer and hands out its own address in the painter
// callback, hence no copying.
struct FrameRenderer::Impl {
    DrawListBuilder builder;
    CanvasCompositor compositor;
    DrawList commands;
    DrawList drawnCommands;
    std::unique_ptr<Texture2D> frame;
    // Null until the first draw, which makes Resize allocate even if the frame already has the
    // right size.
    cairo_surface_t* surface = nullptr;
    SceneRasterizer cameras;
    TextureCameraRenderer textureCameras;
    CanvasTexturePainter canvasPainter;
    std::uint64_t drawCount = 0;
    // The change count right after the last draw (which itself wrote the frame).
    std::uint64_t drawnAtChange = 0;

    explicit Impl(int rasterThreads)
        : frame(std::make_unique<Texture2D>(std::max(Screen::Width(), 1), std::max(Screen::Height(), 1))),
          cameras(rasterThreads),
          textureCameras(rasterThreads) {
        cameras.SetCanvasPainter([this](ui::Canvas& canvas, Texture2D& into) { canvasPainter.Paint(canvas, into); });
    }

    ~Impl() {
        if (surface) {
            cairo_surface_destroy(surface);
        }
    }

    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    // The draw count test forces the first frame, when two empty command lists would compare
    // equal. The list comparison comes last, so it runs only if the cheaper tests find no change.
    bool NeedsDraw(int width, int height) const {
        return drawCount == 0 || frame->Width() != width || frame->Height() != height ||
               ChangeCounter::Value() != drawnAtChange || commands != drawnCommands;
    }

    void Resize(int width, int height) {
        if (surface && frame->Width() == width && frame->Height() == height) {
            return;
        }
        if (surface) {
            cairo_surface_destroy(surface);
        }
        // Replaces the texture, so a reference obtained earlier from Frame() is no longer valid.
        frame = std::make_unique<Texture2D>(width, height);
        surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    }

    void Draw(int width, int height) {
        Resize(width, height);
        cairo_t* cr = cairo_create(surface);
        // A 2-D scene without cameras skips the frame's trip through the texture.
        if (!scene3d::Camera::allCameras().empty()) {
            std::fill_n(reinterpret_cast<Color32*>(frame->Pixels().data()),
                        static_cast<std::size_t>(width) * static_cast<std::size_t>(height), OPAQUE_BLACK);
            for (const scene3d::Camera* camera : scene3d::Camera::allCameras()) {
                // If every camera has its own target, the frame simply stays black beneath the
                // canvases.
                if (!camera->targetTexture()) {
                    cameras.Render(*camera, *frame);
                }
            }
            Import(*frame, surface);
        } else {
            // The surface still holds the previous draw, canvases included, so it must be cleared.
            cairo_set_source_rgb(cr, 0, 0, 0);
            cairo_paint(cr);
        }
        compositor.Draw(cr, commands);
        cairo_destroy(cr);
        Export(surface, *frame);
        ++drawCount;
        // Read after Export, so that the draw's own writes to the frame don't trigger another one.
        drawnAtChange = ChangeCounter::Value();
        // Keeps the list just drawn for NeedsDraw and gives the older one to the next Build.
        std::swap(commands, drawnCommands);
    }
};

FrameRenderer::FrameRenderer(int rasterThreads) : _impl(std::make_unique<Impl>(rasterThreads)) {
    Application::SetTextureRenderer(&_impl->textureCameras);
}

FrameRenderer::~FrameRenderer() {
    // Detaches only its own renderer, as another may have been attached since, and does so before
    // _impl is destroyed.
    if (Application::TextureRenderer() == &_impl->textureCameras) {
        Application::SetTextureRenderer(nullptr);
    }
}

void FrameRenderer::RenderFrame() {
    // A screen reported as zero-sized still yields a one-pixel frame.
    int width = std::clamp(Screen::Width(), 1, Texture2D::MAX_SIDE);
    int height = std::clamp(Screen::Height(), 1, Texture2D::MAX_SIDE);
    // Already done after LateUpdate when the frame loop runs; then this finds nothing changed.
    _impl->textureCameras.RenderFrame();
    _impl->builder.Build(_impl->commands);
    if (_impl->NeedsDraw(width, height)) {
        _impl->Draw(width, height);
    }
    // Runs even when the draw was skipped, so a capture request on an unchanged screen gets the
    // existing frame.
    ScreenCapture::ServePending(*_impl->frame);
}

const Texture2D& FrameRenderer::Frame() const { return *_impl->frame; }

std::uint64_t FrameRenderer::DrawCount() const { return _impl->drawCount; }

}  // namespace engine::render
