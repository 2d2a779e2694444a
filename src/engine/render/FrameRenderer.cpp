// Placeholder until the compositor lands: a frame of the screen's size in one
// flat colour, with screen captures served at the end of each frame.
#include "engine/render/FrameRenderer.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/io/AtomicFile.h"
#include "engine/media/ImageCodec.h"

namespace engine::render {
namespace detail {
struct PendingCapture {
    std::string path;
    std::function<void(bool)> done;
};
std::vector<PendingCapture>& PendingCaptures() {
    static std::vector<PendingCapture> pending;
    return pending;
}
}  // namespace detail

struct FrameRenderer::Impl {
    Texture2D frame{1, 1};
    std::uint64_t drawCount = 0;
};

FrameRenderer::FrameRenderer() : _impl(std::make_unique<Impl>()) {}
FrameRenderer::~FrameRenderer() = default;

void FrameRenderer::RenderFrame() {
    if (_impl->frame.Width() != Screen::Width() || _impl->frame.Height() != Screen::Height() || _impl->drawCount == 0) {
        _impl->frame = Texture2D(Screen::Width(), Screen::Height());
        for (int y = 0; y < _impl->frame.Height(); ++y) {
            for (int x = 0; x < _impl->frame.Width(); ++x) {
                _impl->frame.SetPixel(x, y, {240, 240, 240, 255});
            }
        }
        ++_impl->drawCount;
    }
    auto pending = std::move(detail::PendingCaptures());
    detail::PendingCaptures().clear();
    for (auto& capture : pending) {
        bool ok = true;
        try {
            AtomicFile(capture.path).Write(ImageCodec::EncodePNG(_impl->frame));
        } catch (const std::exception& error) {
            Log::Error(std::string("screen capture failed: ") + error.what());
            ok = false;
        }
        if (capture.done) {
            capture.done(ok);
        }
    }
}

const Texture2D& FrameRenderer::Frame() const { return _impl->frame; }
std::uint64_t FrameRenderer::DrawCount() const { return _impl->drawCount; }

}  // namespace engine::render
