#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

namespace engine {

enum class KeyCode {
    Escape, Backspace, Return, Delete, LeftArrow, RightArrow, Home, End,
    LeftShift, RightShift, LeftControl, RightControl, C, V, X
};

enum class PointerButton { Left, Right, Middle };

// One pointer change as the window or a test reports it. Positions are
// screen pixels with the origin at the bottom left, y growing upwards. A
// mouse moves without being pressed and stays over the UI after Up; Leave
// says it left the window (a finger sends Leave after its Up). Scroll is a
// wheel turn at the position: scrollDelta in screen pixels, y positive when
// the wheel turns away from the user.
struct PointerInput {
    enum class Kind { Down, Move, Up, Scroll, Leave };
    Kind kind = Kind::Down;
    int pointerId = 0;
    glm::vec2 position{0.0f, 0.0f};
    PointerButton button = PointerButton::Left;
    glm::vec2 scrollDelta{0.0f, 0.0f};
};

// Keyboard, pointer and text input. The window and tests feed it the same
// way; what is fed takes effect at the start of the next frame and can be
// read for the whole of that frame (main thread).
class Input {
public:
    static void PressKey(KeyCode key);
    static void ReleaseKey(KeyCode key);
    static void PushPointer(const PointerInput& pointer);
    // Typed text, UTF-8; from an input method only the committed text,
    // never the composition still being edited.
    static void PushText(std::string_view text);

    static bool GetKey(KeyCode key);
    // Pressed (released) during this frame.
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    // This frame's pointer changes, in the order they happened.
    static const std::vector<PointerInput>& PointerEvents();
    // This frame's typed text.
    static const std::string& TextInput();

    // The primary pointer: the left-button pointer (mouse or finger) that was
    // pressed while no other was, until its release. Pressed (released)
    // during this frame, pressed at the end of this frame's input, and its
    // latest position (where it was released, once it is up).
    static bool GetPrimaryPointerDown();
    static bool GetPrimaryPointerUp();
    static bool GetPrimaryPointer();
    static glm::vec2 PrimaryPointerPosition();
};

}  // namespace engine
