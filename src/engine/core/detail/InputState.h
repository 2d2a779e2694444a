#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/core/Input.h"

namespace engine::detail {

// Input fed since the last frame, and what the current frame reads.
class InputState {
public:
    static constexpr std::size_t KEY_COUNT = static_cast<std::size_t>(KeyCode::X) + 1;

    void QueueKey(KeyCode key, bool down);
    void QueuePointer(const PointerInput& pointer) { _queuedPointers.push_back(pointer); }
    void QueueText(std::string_view text) { _queuedText += text; }

    // Makes the queued input this frame's input.
    void BeginFrame();

    bool Held(KeyCode key) const { return _held[Index(key)]; }
    bool WentDown(KeyCode key) const { return _down[Index(key)]; }
    bool WentUp(KeyCode key) const { return _up[Index(key)]; }
    const std::vector<PointerInput>& Pointers() const { return _pointers; }
    const std::string& Text() const { return _text; }

private:
    struct KeyChange {
        KeyCode key;
        bool down;
    };

    static std::size_t Index(KeyCode key) { return static_cast<std::size_t>(key); }

    std::vector<KeyChange> _queuedKeys;
    std::vector<PointerInput> _queuedPointers;
    std::string _queuedText;
    std::array<bool, KEY_COUNT> _held{};
    std::array<bool, KEY_COUNT> _down{};
    std::array<bool, KEY_COUNT> _up{};
    std::vector<PointerInput> _pointers;
    std::string _text;
};

}  // namespace engine::detail
