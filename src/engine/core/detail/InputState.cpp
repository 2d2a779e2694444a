#include "engine/core/detail/InputState.h"

namespace engine::detail {

void InputState::QueueKey(KeyCode key, bool down) { _queuedKeys.push_back({key, down}); }

void InputState::BeginFrame() {
    _down.fill(false);
    _up.fill(false);
    for (const auto& change : _queuedKeys) {
        auto index = Index(change.key);
        (change.down ? _down : _up)[index] = true;
        _held[index] = change.down;
    }
    _queuedKeys.clear();
    _pointers.swap(_queuedPointers);
    _queuedPointers.clear();
    _text.swap(_queuedText);
    _queuedText.clear();
}

}  // namespace engine::detail
