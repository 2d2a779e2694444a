/*
 * Keeps screenshot requests in one static queue until a drawn frame arrives, then encodes that
 * frame once, writes it to each requested path and tells each callback how it went.
 */
#include "engine/render/ScreenCapture.h"

#include <exception>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/io/AtomicFile.h"
#include "engine/media/ImageCodec.h"

namespace engine::render {
namespace {

struct Request {
    std::string path;
    std::function<void(bool ok)> done;
};

std::vector<Request>& Pending() {
    static std::vector<Request> pending;
    return pending;
}

// png is shared by the calls for one frame: the first success fills it, and after a failed
// encoding it stays empty, so the next request tries again.
bool Write(const std::string& path, std::optional<std::vector<std::uint8_t>>& png, const Texture2D& frame) {
    try {
        if (!png) {
            png = ImageCodec::EncodePNG(frame);
        }
        AtomicFile(path).Write(*png);
        return true;
    } catch (const std::exception& error) {
        Log::Error("screen capture to \"" + path + "\" failed: " + error.what());
        return false;
    }
}

}  // namespace

void ScreenCapture::CaptureScreenshot(std::string path, std::function<void(bool ok)> done) {
    Pending().push_back({std::move(path), std::move(done)});
}

void ScreenCapture::ServePending(const Texture2D& frame) {
    std::vector<Request> requests;
    // Emptying the queue before callbacks run keeps a new request out of the vector being
    // iterated.
    requests.swap(Pending());
    // Encoded once for all the captures of this frame.
    std::optional<std::vector<std::uint8_t>> png;
    for (auto& request : requests) {
        bool ok = Write(request.path, png, frame);
        if (!request.done) {
            continue;
        }
        try {
            request.done(ok);
        } catch (...) {
            // Swallowed after logging, so the remaining requests are still served.
            Log::Exception(std::current_exception(), "screen capture callback");
        }
    }
}

}  // namespace engine::render
