#pragma once

#include <functional>
#include <string>

#include "engine/media/Texture2D.h"

namespace engine::render {

// Captures the whole screen into a PNG file once the current frame has been
// drawn (the FrameRenderer serves the request at the end of its next frame).
// The file is written atomically; done(false) reports a failed write (and
// an Error log says why). Main thread.
class ScreenCapture {
public:
    static void CaptureScreenshot(std::string path, std::function<void(bool ok)> done = {});

    // Writes the frame to every capture asked for so far and reports each;
    // a capture asked for by a done callback waits for the next frame.
    static void ServePending(const Texture2D& frame);
};

}  // namespace engine::render
