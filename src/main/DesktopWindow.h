#pragma once

#include <SDL.h>

#include <cstdint>

#include "engine/core/Renderer.h"
#include "main/SdlInput.h"
#include "main/ToastOverlay.h"

namespace ktplox {

class DesktopSession;

// The app's window: it feeds the window's input to the engine before each
// frame, shows each drawn frame with the host's toast over it, follows
// resizes (screen size and safe area) and quits the app when it is closed.
// Application::Quit ends Run, and the window closes with this object.
class DesktopWindow : public engine::Renderer {
public:
    // Throws std::runtime_error when SDL cannot open a window.
    DesktopWindow(DesktopSession& session, int width, int height);
    ~DesktopWindow() override;
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    // Runs the app at its target frame rate until it quits.
    void Run();

    void RenderFrame() override;

private:
    void PollEvents();
    void WindowChanged(const SDL_WindowEvent& change);
    void Resized(int width, int height);
    void UploadFrame();
    void StartSound();

    DesktopSession& _session;
    bool _soundStarted = false;
    SDL_Window* _window = nullptr;
    SDL_Renderer* _renderer = nullptr;
    SDL_Texture* _frameTexture = nullptr;
    int _width;
    int _height;
    std::uint64_t _uploadedDraw = 0;
    SdlInput _input;
    ToastOverlay _toast;
};

}  // namespace ktplox
