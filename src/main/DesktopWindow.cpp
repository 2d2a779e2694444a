/*
 * Shows a DesktopSession in an SDL window and passes the window's events to the application. The
 * constructor opens video, window and sound, then puts itself in the session's place as the
 * application's renderer, so the session must outlive it. While Run loops, PollEvents takes in
 * input and window changes, and RenderFrame has the session draw, copies the result into a texture
 * and presents it with the toast on top. The stored width and height follow the window and serve
 * input, toast and screen size alike.
 */
#include "main/DesktopWindow.h"

#include <memory>
#include <stdexcept>
#include <string>

#include "engine/core/Application.h"
#include "engine/core/Clipboard.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/media/VideoPlayer.h"
#include "host/DesktopHost.h"
#include "main/DesktopSession.h"
#include "main/SdlAudioSink.h"

namespace ktplox {
namespace {

[[noreturn]] void SdlFailed(const std::string& what) { throw std::runtime_error(what + ": " + SDL_GetError()); }

std::string ReadClipboard() {
    char* text = SDL_GetClipboardText();
    // SDL's buffer has to be freed by the caller, so the text is copied first; null becomes an
    // empty text.
    std::string copy = text ? text : "";
    SDL_free(text);
    return copy;
}

}  // namespace

DesktopWindow::DesktopWindow(DesktopSession& session, int width, int height)
    : _session(session), _width(width), _height(height) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        SdlFailed("cannot start SDL video");
    }
    _window = SDL_CreateWindow("ktplox", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               SDL_WINDOW_RESIZABLE);
    if (!_window) {
        SdlFailed("cannot open the window");
    }
    _renderer = SDL_CreateRenderer(_window, -1, 0);
    if (!_renderer) {
        // No accelerated driver (a virtual display): the software renderer always exists.
        _renderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!_renderer) {
        SdlFailed("cannot draw into the window");
    }
    float dpi = 0;
    // When the display cannot tell its density, the screen keeps the value it had.
    if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(_window), &dpi, nullptr, nullptr) == 0) {
        engine::Screen::SetDpi(dpi);
    }
    StartSound();
    SDL_StartTextInput();
    engine::Clipboard::SetHook({ReadClipboard, [](const std::string& text) { SDL_SetClipboardText(text.c_str()); }});
    int shownWidth = width;
    int shownHeight = height;
    // The desktop may grant another size than the one asked for, so the real one is read back
    // before the first frame.
    SDL_GetWindowSize(_window, &shownWidth, &shownHeight);
    Resized(shownWidth, shownHeight);
    engine::Application::SetRenderer(this);
}

DesktopWindow::~DesktopWindow() {
    // The application's ways into this object are cut first. Then texture, renderer and window go
    // in that order, each before the one it was made from.
    engine::Application::SetRenderer(nullptr);
    engine::Clipboard::SetHook({});
    SDL_StopTextInput();
    if (_frameTexture) {
        SDL_DestroyTexture(_frameTexture);
    }
    if (_renderer) {
        SDL_DestroyRenderer(_renderer);
    }
    if (_window) {
        SDL_DestroyWindow(_window);
    }
    // Removed before audio closes, so no new player asks for a sink on a closed subsystem.
    engine::VideoPlayer::SetAudioSinkFactory(nullptr);
    if (_soundStarted) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void DesktopWindow::StartSound() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        // Sound is optional: without it no sink factory is set and the window opens all the same.
        engine::Log::Warning(std::string("no sound: ") + SDL_GetError());
        return;
    }
    _soundStarted = true;
    engine::VideoPlayer::SetAudioSinkFactory([] { return std::make_unique<SdlAudioSink>(); });
}

void DesktopWindow::Run() {
    engine::Application::Run([this] { PollEvents(); });
}

void DesktopWindow::PollEvents() {
    SDL_Event event;
    // Empties the whole queue on each call, so input does not pile up behind the frames.
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) {
            engine::Application::Quit();
        } else if (event.type == SDL_WINDOWEVENT) {
            WindowChanged(event.window);
        } else {
            // The size is read per event, so a click queued after a resize is already handled with
            // the new size.
            _input.Handle(event, _width, _height);
        }
    }
}

// Minimising is the desktop's way of going to the background; focus comes
// and goes as on a phone when a system dialog shows.
void DesktopWindow::WindowChanged(const SDL_WindowEvent& change) {
    switch (change.event) {
    // SDL sends this for every change of size, whether the user or the program caused it.
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        Resized(change.data1, change.data2);
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        engine::Application::PauseChanged().Invoke(true);
        break;
    case SDL_WINDOWEVENT_RESTORED:
        engine::Application::PauseChanged().Invoke(false);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        engine::Application::FocusChanged().Invoke(true);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        engine::Application::FocusChanged().Invoke(false);
        break;
    default:
        break;
    }
}

void DesktopWindow::Resized(int width, int height) {
    _width = width;
    _height = height;
    DesktopSession::SetScreenSize(width, height);
}

void DesktopWindow::UploadFrame() {
    const engine::Texture2D& frame = _session.Frames().Frame();
    int textureWidth = 0;
    int textureHeight = 0;
    if (_frameTexture) {
        SDL_QueryTexture(_frameTexture, nullptr, nullptr, &textureWidth, &textureHeight);
    }
    // A texture cannot change size, so a frame of another size, as after a window resize, needs a
    // new one.
    if (!_frameTexture || textureWidth != frame.Width() || textureHeight != frame.Height()) {
        if (_frameTexture) {
            SDL_DestroyTexture(_frameTexture);
        }
        _frameTexture = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING,
                                          frame.Width(), frame.Height());
        if (!_frameTexture) {
            SdlFailed("cannot make the frame texture");
        }
        // The new texture has no picture yet; clearing the mark makes the check below copy the
        // frame even if that draw was uploaded before.
        _uploadedDraw = 0;
    }
    // An unchanged draw count means the same picture, so the copy is skipped and the texture used
    // again.
    if (_uploadedDraw != _session.Frames().DrawCount()) {
        SDL_UpdateTexture(_frameTexture, nullptr, frame.Pixels().data(),
                          frame.Width() * static_cast<int>(engine::Texture2D::BYTES_PER_PIXEL));
        _uploadedDraw = _session.Frames().DrawCount();
    }
}

void DesktopWindow::RenderFrame() {
    _session.Frames().RenderFrame();
    UploadFrame();
    SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 255);
    SDL_RenderClear(_renderer);
    // Without rectangles the whole frame is stretched over the whole window.
    SDL_RenderCopy(_renderer, _frameTexture, nullptr, nullptr);
    // Drawn after the frame and straight into the window, so a toast can come and go without the
    // session drawing anew.
    _toast.Draw(_renderer, _session.Host().Toasts().Visible(), _width, _height);
    SDL_RenderPresent(_renderer);
}

}  // namespace ktplox
