#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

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
    bool PrimaryDown() const { return _primaryDown; }
    bool PrimaryHeld() const { return _primaryId.has_value(); }
    bool PrimaryUp() const { return _primaryUp; }
    glm::vec2 PrimaryPosition() const { return _primaryPosition; }

private:
    struct KeyChange {
        KeyCode key;
        bool down;
    };

    static std::size_t Index(KeyCode key) { return static_cast<std::size_t>(key); }
    void TrackPrimaryPointer();

    std::vector<KeyChange> _queuedKeys;
    std::vector<PointerInput> _queuedPointers;
    std::string _queuedText;
    std::array<bool, KEY_COUNT> _held{};
    std::array<bool, KEY_COUNT> _down{};
    std::array<bool, KEY_COUNT> _up{};
    std::vector<PointerInput> _pointers;
    std::string _text;
    // The left-button pointer pressed while no other was; it stays the
    // primary one until it is released.
    std::optional<int> _primaryId;
    bool _primaryDown = false;
    bool _primaryUp = false;
    glm::vec2 _primaryPosition{0.0f, 0.0f};
};

}  // namespace engine::detail
