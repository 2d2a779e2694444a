#pragma once

#include <SDL.h>

#include <optional>
#include <string>

namespace ktplox {

// Draws the host's toast over the frame the way a phone shows one: white
// text on a dark rounded plate, centred near the bottom of the window. The
// plate is drawn once per text and window width and kept as a texture.
class ToastOverlay {
public:
    ToastOverlay() = default;
    ~ToastOverlay();
    ToastOverlay(const ToastOverlay&) = delete;
    ToastOverlay& operator=(const ToastOverlay&) = delete;

    // Draws text (nothing without one) into the window's renderer.
    void Draw(SDL_Renderer* renderer, const std::optional<std::string>& text, int width, int height);

private:
    void Rebuild(SDL_Renderer* renderer, const std::string& text, int width, int height);

    SDL_Texture* _texture = nullptr;
    std::string _text;
    int _builtForWidth = 0;
    int _builtForHeight = 0;
    int _plateWidth = 0;
    int _plateHeight = 0;
};

}  // namespace ktplox
