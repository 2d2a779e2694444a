/*
 * Events queued between frames become one frame's fixed snapshot in BeginFrame, which also follows
 * a single primary pointer across frames.
 */
#include "engine/core/detail/InputState.h"

namespace engine::detail {

void InputState::QueueKey(KeyCode key, bool down) { _queuedKeys.push_back({key, down}); }

void InputState::BeginFrame() {
    _down.fill(false);
    _up.fill(false);
    for (const auto& change : _queuedKeys) {
        auto index = Index(change.key);
        (change.down ? _down : _up)[index] = true;
        // The last change wins here, while a press and a release in the same frame set both edges:
        // a quick tap reads as down and up but not held.
        _held[index] = change.down;
    }
    _queuedKeys.clear();
    _pointers.swap(_queuedPointers);
    _queuedPointers.clear();
    _text.swap(_queuedText);
    _queuedText.clear();
    TrackPrimaryPointer();
}

void InputState::TrackPrimaryPointer() {
    using Kind = PointerInput::Kind;
    _primaryDown = false;
    _primaryUp = false;
    for (const auto& pointer : _pointers) {
        if (pointer.button != PointerButton::Left || pointer.kind == Kind::Scroll) {
            continue;
        }
        // With no primary pointer only a press can start one; after a release in this loop, a
        // later press in the same frame can take over.
        if (!_primaryId) {
            if (pointer.kind == Kind::Down) {
                _primaryId = pointer.pointerId;
                _primaryDown = true;
                _primaryPosition = pointer.position;
            }
            continue;
        }
        if (pointer.pointerId != *_primaryId) {
            continue;
        }
        _primaryPosition = pointer.position;
        if (pointer.kind == Kind::Up || pointer.kind == Kind::Leave) {
            _primaryUp = true;
            _primaryId.reset();
        }
    }
}

}  // namespace engine::detail
