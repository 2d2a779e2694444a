/*
 * Static front for the input state inside the engine context. The window or a test queues keys,
 * pointers and text through the first group of calls; game code reads the current frame's state
 * through the second.
 */
#include "engine/core/Input.h"

#include "engine/core/detail/EngineContext.h"

namespace engine {
namespace {

// Looked up on every call, because after a shutdown the next use gets a fresh context and a kept
// reference would be stale.
detail::InputState& State() { return detail::Context().input; }

}  // namespace

void Input::PressKey(KeyCode key) { State().QueueKey(key, true); }
void Input::ReleaseKey(KeyCode key) { State().QueueKey(key, false); }
void Input::PushPointer(const PointerInput& pointer) { State().QueuePointer(pointer); }
void Input::PushText(std::string_view text) { State().QueueText(text); }

bool Input::GetKey(KeyCode key) { return State().Held(key); }
bool Input::GetKeyDown(KeyCode key) { return State().WentDown(key); }
bool Input::GetKeyUp(KeyCode key) { return State().WentUp(key); }
const std::vector<PointerInput>& Input::PointerEvents() { return State().Pointers(); }
const std::string& Input::TextInput() { return State().Text(); }
bool Input::GetPrimaryPointerDown() { return State().PrimaryDown(); }
bool Input::GetPrimaryPointerUp() { return State().PrimaryUp(); }
bool Input::GetPrimaryPointer() { return State().PrimaryHeld(); }
glm::vec2 Input::PrimaryPointerPosition() { return State().PrimaryPosition(); }

}  // namespace engine
