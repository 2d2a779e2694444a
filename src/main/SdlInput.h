#pragma once

#include <SDL.h>

#include <cstdint>
#include <map>

namespace ktplox {

// Turns the window's SDL events into engine input: mouse buttons and
// fingers into pointer presses, moves and releases (screen origin at the
// bottom left), the wheel into scrolls, committed text (not the IME's
// composition) into typed text, and Escape, Backspace and Return into keys;
// Escape is the phone's back key.
class SdlInput {
public:
    // Screen pixels one notch of the wheel scrolls.
    static constexpr float WHEEL_PIXELS = 60.0f;

    // The window's size in pixels, for positions and fingers.
    void Handle(const SDL_Event& event, int width, int height);

private:
    int FingerPointer(SDL_FingerID finger);

    // Fingers get the lowest free pointer id from 0; mouse buttons use negative ids.
    std::map<SDL_FingerID, int> _fingers;
};

}  // namespace ktplox
