#include "main/SdlInput.h"

#include <algorithm>

#include "engine/core/Input.h"

namespace ktplox {
namespace {

using engine::PointerInput;

engine::PointerButton ButtonOf(std::uint8_t button) {
    switch (button) {
        case SDL_BUTTON_RIGHT: return engine::PointerButton::Right;
        case SDL_BUTTON_MIDDLE: return engine::PointerButton::Middle;
        default: return engine::PointerButton::Left;
    }
}

int MousePointer(engine::PointerButton button) { return -1 - static_cast<int>(button); }

glm::vec2 FromWindow(float x, float y, int height) { return {x, static_cast<float>(height) - y}; }

void MouseButton(const SDL_MouseButtonEvent& event, int height) {
    auto button = ButtonOf(event.button);
    auto kind = event.type == SDL_MOUSEBUTTONDOWN ? PointerInput::Kind::Down : PointerInput::Kind::Up;
    engine::Input::PushPointer(
        {kind, MousePointer(button), FromWindow(static_cast<float>(event.x), static_cast<float>(event.y), height), button});
}

void MouseMotion(const SDL_MouseMotionEvent& event, int height) {
    const auto position = FromWindow(static_cast<float>(event.x), static_cast<float>(event.y), height);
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
    SDL_GetMouseState(&x, &y);
    float flip = event.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
    PointerInput scroll;
    scroll.kind = PointerInput::Kind::Scroll;
    scroll.pointerId = MousePointer(engine::PointerButton::Left);
    scroll.position = FromWindow(static_cast<float>(x), static_cast<float>(y), height);
    scroll.scrollDelta = glm::vec2(static_cast<float>(event.x), static_cast<float>(event.y)) * flip *
                         SdlInput::WHEEL_PIXELS;
    engine::Input::PushPointer(scroll);
}

void Key(const SDL_KeyboardEvent& event) {
    bool down = event.type == SDL_KEYDOWN;
    switch (event.keysym.sym) {
        case SDLK_ESCAPE:
            // One back press per press, however long the key is held.
            if (!event.repeat) {
                down ? engine::Input::PressKey(engine::KeyCode::Escape)
                     : engine::Input::ReleaseKey(engine::KeyCode::Escape);
            }
            break;
        case SDLK_BACKSPACE:
            down ? engine::Input::PressKey(engine::KeyCode::Backspace)
                 : engine::Input::ReleaseKey(engine::KeyCode::Backspace);
            break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            down ? engine::Input::PressKey(engine::KeyCode::Return) : engine::Input::ReleaseKey(engine::KeyCode::Return);
            break;
        default:
            break;
    }
}

}  // namespace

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
            glm::vec2 position{event.tfinger.x * static_cast<float>(width), (1.0f - event.tfinger.y) * static_cast<float>(height)};
            engine::Input::PushPointer({kind, pointer, position, engine::PointerButton::Left});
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
