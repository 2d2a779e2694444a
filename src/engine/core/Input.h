#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

namespace engine {

enum class KeyCode { Escape, Backspace, Return };

enum class PointerButton { Left, Right, Middle };

// One pointer change as the window or a test reports it. Positions are
// screen pixels with the origin at the bottom left, y growing upwards. A
// scroll (the mouse wheel) happens at the position and moves by scrollDelta
// screen pixels, y > 0 when the wheel turns away from the user.
struct PointerInput {
    enum class Kind { Down, Move, Up, Scroll };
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
    // Typed text, UTF-8.
    static void PushText(std::string_view text);

    static bool GetKey(KeyCode key);
    // Pressed (released) during this frame.
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    // This frame's pointer changes, in the order they happened.
    static const std::vector<PointerInput>& PointerEvents();
    // This frame's typed text.
    static const std::string& TextInput();
};

}  // namespace engine
