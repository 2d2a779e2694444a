#pragma once

#include <functional>
#include <string>

namespace engine::render {

// Captures the whole screen into a PNG file once the current frame has been
// drawn (the FrameRenderer serves the request at the end of its next frame).
// The file is written atomically; done(false) reports a failed write.
class ScreenCapture {
public:
    static void CaptureScreenshot(std::string path, std::function<void(bool ok)> done = {});
};

}  // namespace engine::render
