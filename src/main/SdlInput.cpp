/*
 * Translates SDL events into the engine's input calls. Handle picks the translation by event type:
 * mouse, wheel and finger events become pointer inputs with y counted from the bottom, keys go
 * through a fixed table, and typed text is passed on by itself. Mouse buttons and fingers share
 * one space of pointer ids, so each held button or finger can be followed on its own. The finger
 * ids are the state kept between events.
 */
#include "main/SdlInput.h"

#include <algorithm>
#include <optional>

#include "engine/core/Input.h"

namespace ktplox {
namespace {

using engine::PointerInput;

// Buttons without a case, such as the side buttons, count as the left one.
engine::PointerButton ButtonOf(std::uint8_t button) {
    switch (button) {
        case SDL_BUTTON_RIGHT: return engine::PointerButton::Right;
        case SDL_BUTTON_MIDDLE: return engine::PointerButton::Middle;
        default: return engine::PointerButton::Left;
    }
}

// Mouse pointers get negative ids (value 0 gives -1, value 2 gives -3), while fingers count up
// from 0, so the two cannot collide.
int MousePointer(engine::PointerButton button) { return -1 - static_cast<int>(button); }

// SDL counts y from the top of the window: with a height of 960, y 100 becomes 860.
glm::vec2 FromWindow(float x, float y, int height) { return {x, static_cast<float>(height) - y}; }

void MouseButton(const SDL_MouseButtonEvent& event, int height) {
    auto button = ButtonOf(event.button);
    auto kind = event.type == SDL_MOUSEBUTTONDOWN ? PointerInput::Kind::Down : PointerInput::Kind::Up;
    engine::Input::PushPointer(
        {kind, MousePointer(button), FromWindow(static_cast<float>(event.x), static_cast<float>(event.y), height), button});
}

void MouseMotion(const SDL_MouseMotionEvent& event, int height) {
    const auto position = FromWindow(static_cast<float>(event.x), static_cast<float>(event.y), height);
    // The state is a mask of the held buttons, so 0 means nothing is pressed.
    if (event.state == 0) {
        // A mouse moving unpressed is still over the UI: hover looks follow it.
        engine::Input::PushPointer(
            {PointerInput::Kind::Move, MousePointer(engine::PointerButton::Left), position, engine::PointerButton::Left});
        return;
    }
    // One move for each held button, because each has its own pointer id and its own press to
    // follow.
    for (std::uint8_t button : {SDL_BUTTON_LEFT, SDL_BUTTON_MIDDLE, SDL_BUTTON_RIGHT}) {
        if (event.state & SDL_BUTTON(button)) {
            auto pointer = ButtonOf(button);
            engine::Input::PushPointer({PointerInput::Kind::Move, MousePointer(pointer), position, pointer});
        }
    }
}

void Wheel(const SDL_MouseWheelEvent& event, int height) {
    int x = 0;
    int y = 0;
    // The scroll needs a place to act on, so the cursor's current position is asked for.
    SDL_GetMouseState(&x, &y);
    // A flipped wheel reports its amounts with the opposite sign; this turns them back.
    float flip = event.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
    PointerInput scroll;
    scroll.kind = PointerInput::Kind::Scroll;
    scroll.pointerId = MousePointer(engine::PointerButton::Left);
    scroll.position = FromWindow(static_cast<float>(x), static_cast<float>(y), height);
    scroll.scrollDelta = glm::vec2(static_cast<float>(event.x), static_cast<float>(event.y)) * flip *
                         SdlInput::WHEEL_PIXELS;
    engine::Input::PushPointer(scroll);
}

// A key without an entry gives nullopt and Key drops it; its characters still arrive as
// SDL_TEXTINPUT.
std::optional<engine::KeyCode> KeyOf(SDL_Keycode key) {
    switch (key) {
        case SDLK_ESCAPE: return engine::KeyCode::Escape;
        case SDLK_BACKSPACE: return engine::KeyCode::Backspace;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return engine::KeyCode::Return;
        case SDLK_DELETE: return engine::KeyCode::Delete;
        case SDLK_LEFT: return engine::KeyCode::LeftArrow;
        case SDLK_RIGHT: return engine::KeyCode::RightArrow;
        case SDLK_HOME: return engine::KeyCode::Home;
        case SDLK_END: return engine::KeyCode::End;
        case SDLK_LSHIFT: return engine::KeyCode::LeftShift;
        case SDLK_RSHIFT: return engine::KeyCode::RightShift;
        case SDLK_LCTRL: return engine::KeyCode::LeftControl;
        case SDLK_RCTRL: return engine::KeyCode::RightControl;
        case SDLK_c: return engine::KeyCode::C;
        case SDLK_v: return engine::KeyCode::V;
        case SDLK_x: return engine::KeyCode::X;
        default: return std::nullopt;
    }
}

void Key(const SDL_KeyboardEvent& event) {
    const std::optional<engine::KeyCode> key = KeyOf(event.keysym.sym);
    // One back press per press, however long the key is held; a held editing
    // key repeats like a new press.
    if (!key || (event.repeat && *key == engine::KeyCode::Escape)) {
        return;
    }
    event.type == SDL_KEYDOWN ? engine::Input::PressKey(*key) : engine::Input::ReleaseKey(*key);
}

}  // namespace

// Gives a new finger the smallest free id. With two fingers on 0 and 1, lifting the first frees 0,
// and the next finger takes it while the other keeps 1.
int SdlInput::FingerPointer(SDL_FingerID finger) {
    if (auto known = _fingers.find(finger); known != _fingers.end()) {
        return known->second;
    }
    int id = 0;
    while (std::any_of(_fingers.begin(), _fingers.end(), [id](const auto& entry) { return entry.second == id; })) {
        ++id;
    }
    _fingers[finger] = id;
    return id;
}

// The width and height must be the window's current size, since finger positions are scaled by
// them and y is flipped with the height.
void SdlInput::Handle(const SDL_Event& event, int width, int height) {
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Touches arrive as fingers; SDL's copies of them as mouse clicks would press twice.
            if (event.button.which != SDL_TOUCH_MOUSEID) {
                MouseButton(event.button, height);
            }
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.which != SDL_TOUCH_MOUSEID) {
                MouseMotion(event.motion, height);
            }
            break;
        case SDL_MOUSEWHEEL:
            if (event.wheel.which != SDL_TOUCH_MOUSEID) {
                Wheel(event.wheel, height);
            }
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            auto kind = event.type == SDL_FINGERDOWN   ? PointerInput::Kind::Down
                        : event.type == SDL_FINGERUP ? PointerInput::Kind::Up
                                                     : PointerInput::Kind::Move;
            int pointer = FingerPointer(event.tfinger.fingerId);
            // SDL gives finger positions as shares from 0 to 1 with y downwards: y 0.25 in a
            // window 960 high becomes 720.
            glm::vec2 position{event.tfinger.x * static_cast<float>(width), (1.0f - event.tfinger.y) * static_cast<float>(height)};
            engine::Input::PushPointer({kind, pointer, position, engine::PointerButton::Left});
            // Forgotten after the release is pushed, as that still needs the id; a kept entry
            // would hold the id for good.
            if (kind == PointerInput::Kind::Up) {
                _fingers.erase(event.tfinger.fingerId);
            }
            break;
        }
        case SDL_TEXTINPUT:
            engine::Input::PushText(event.text.text);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            Key(event.key);
            break;
        default:
            break;
    }
}

}  // namespace ktplox
