#pragma once

#include <memory>
#include <string>

#include "engine/render/FrameRenderer.h"
#include "main/EmbeddedApi.h"

namespace host {
class DesktopHost;
}

namespace ktplox {

// The app as the desktop runs it, with or without a window: the desktop
// host, text measured with pango, the screen at the given pixel size (no
// notch: the safe area is the whole screen), the API stand-in when no API
// is configured, the first scene loaded and a frame renderer for it. Undoes
// all of that when it ends. Made on the main thread once the application's
// clock is chosen (a headless run makes its manual loop first).
class DesktopSession {
public:
    DesktopSession(int width, int height, const std::string& firstScene);
    ~DesktopSession();
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    host::DesktopHost& Host() { return *_host; }
    engine::render::FrameRenderer& Frames() { return _frames; }

    // The screen changed size (a window resize).
    static void SetScreenSize(int width, int height);

private:
    // The 3-D cameras draw in bands of rows on this many threads: a full-screen
    // scene takes about half the time on four, and little less beyond.
    static constexpr int RASTER_THREADS = 4;

    std::shared_ptr<host::DesktopHost> _host;
    EmbeddedApi _api;
    engine::render::FrameRenderer _frames{RASTER_THREADS};
};

}  // namespace ktplox
