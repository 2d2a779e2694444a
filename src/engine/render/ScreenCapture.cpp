// Placeholder until the compositor lands; see FrameRenderer.cpp.
#include "engine/render/ScreenCapture.h"

#include <utility>
#include <vector>

namespace engine::render {
namespace detail {
struct PendingCapture {
    std::string path;
    std::function<void(bool)> done;
};
std::vector<PendingCapture>& PendingCaptures();
}  // namespace detail

void ScreenCapture::CaptureScreenshot(std::string path, std::function<void(bool ok)> done) {
    detail::PendingCaptures().push_back({std::move(path), std::move(done)});
}

}  // namespace engine::render
