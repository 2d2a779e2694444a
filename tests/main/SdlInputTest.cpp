/*
 * Feeds hand-built SDL events to an SdlInput and checks what the engine's input state reports a
 * frame later. Small builders fill in the union member that belongs to each event type, and the
 * fixture passes the event on with a fixed window size. A step of the engine loop has to come
 * between handling events and reading the result. The cases cover the mouse, fingers, the wheel,
 * text and keys, including the turn from SDL's top-left origin to the engine's bottom-left one.
 */
#include "main/SdlInput.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "engine/core/Input.h"
#include "engine/core/testing/Loop.h"

namespace ktplox {
namespace {

using engine::PointerInput;
using Kind = PointerInput::Kind;

// At this size the finger position (0.5, 0.25) falls on whole pixels, so the tests can compare
// positions with plain equality.
constexpr int WIDTH = 540;
constexpr int HEIGHT = 960;

SDL_Event MouseButton(Uint32 type, Uint8 button, int x, int y) {
    SDL_Event event{};
    event.button.type = type;
    event.button.button = button;
    event.button.x = x;
    event.button.y = y;
    return event;
}

// SDL gives finger positions as fractions of the window from 0 to 1, unlike the pixel positions of
// the mouse.
SDL_Event Finger(Uint32 type, SDL_FingerID finger, float x, float y) {
    SDL_Event event{};
    event.tfinger.type = type;
    event.tfinger.fingerId = finger;
    event.tfinger.x = x;
    event.tfinger.y = y;
    return event;
}

// SDL reports a held key as further SDL_KEYDOWN events with the repeat field set, so a repeat
// differs from a first press in that field alone.
SDL_Event Key(Uint32 type, SDL_Keycode key, bool repeat = false) {
    SDL_Event event{};
    event.key.type = type;
    event.key.keysym.sym = key;
    event.key.repeat = repeat ? 1 : 0;
    return event;
}

class SdlInputTest : public ::testing::Test {
protected:
    // What the engine sees in the next frame.
    std::vector<PointerInput> Pointers() {
        // Each call uses up a frame, so a test handles its whole series of events first and then
        // reads them with one call.
        loop.Step();
        return engine::Input::PointerEvents();
    }

    void Handle(const SDL_Event& event) { input.Handle(event, WIDTH, HEIGHT); }

    engine::testing::Loop loop;
    SdlInput input;
};

TEST_F(SdlInputTest, MousePressesArePointersWithTheOriginAtTheBottomLeft) {
    // SDL counts y down from the top: 10 in a window 960 high becomes 960 - 10 = 950 from the
    // bottom.
    Handle(MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 10));
    SDL_Event drag{};
    drag.motion.type = SDL_MOUSEMOTION;
    drag.motion.state = SDL_BUTTON_LMASK;
    drag.motion.x = 120;
    drag.motion.y = 30;
    Handle(drag);
    drag.motion.state = 0;  // unpressed: a hover move of the same pointer
    drag.motion.x = 130;
    Handle(drag);
    Handle(MouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 120, 30));
    SDL_Event copyOfATouch = MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 5, 5);
    // SDL marks mouse events that it makes from touches with this id. The touch arrives as a
    // finger event too, so taking both would give two pointers for one finger; the count of four
    // below shows the copy is dropped.
    copyOfATouch.button.which = SDL_TOUCH_MOUSEID;
    Handle(copyOfATouch);

    auto pointers = Pointers();
    ASSERT_EQ(pointers.size(), 4u);
    EXPECT_EQ(pointers[0].kind, Kind::Down);
    EXPECT_EQ(pointers[0].position, glm::vec2(100, 950));
    EXPECT_EQ(pointers[1].kind, Kind::Move);
    EXPECT_EQ(pointers[1].position, glm::vec2(120, 930));
    EXPECT_EQ(pointers[2].kind, Kind::Move);
    EXPECT_EQ(pointers[2].position, glm::vec2(130, 930));
    EXPECT_EQ(pointers[3].kind, Kind::Up);
    // The hover move and the release keep the id of the press, so the mouse stays one pointer
    // whether or not a button is down.
    EXPECT_EQ(pointers[0].pointerId, pointers[2].pointerId);
    EXPECT_EQ(pointers[0].pointerId, pointers[3].pointerId);
}

TEST_F(SdlInputTest, FingersAreSeparatePointersAtWindowPixels) {
    // 0.5 * 540 = 270 across, and 0.25 * 960 = 240 from the top is 720 from the bottom.
    Handle(Finger(SDL_FINGERDOWN, 71, 0.5f, 0.25f));
    Handle(Finger(SDL_FINGERDOWN, 93, 0.1f, 0.9f));
    Handle(Finger(SDL_FINGERUP, 71, 0.5f, 0.25f));
    Handle(Finger(SDL_FINGERDOWN, 55, 0.2f, 0.2f));  // takes the freed id

    auto pointers = Pointers();
    ASSERT_EQ(pointers.size(), 4u);
    EXPECT_EQ(pointers[0].position, glm::vec2(270, 720));
    // Pointer ids are small numbers given out in order of touch, not SDL's own: 71 gets 0 and 93
    // gets 1. Lifting 71 frees 0, which 55 then takes while 93 still holds 1.
    EXPECT_EQ(pointers[0].pointerId, 0);
    EXPECT_EQ(pointers[1].pointerId, 1);
    EXPECT_EQ(pointers[2].kind, Kind::Up);
    EXPECT_EQ(pointers[2].pointerId, 0);
    EXPECT_EQ(pointers[3].pointerId, 0);
}

TEST_F(SdlInputTest, WheelScrollsByPixelsAndFlippedWheelsAreTurnedBack) {
    SDL_Event wheel{};
    wheel.wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 1;
    Handle(wheel);
    // SDL reports a flipped wheel with the opposite sign, so the same y of 1 now has to give a
    // negative delta.
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    Handle(wheel);

    auto pointers = Pointers();
    ASSERT_EQ(pointers.size(), 2u);
    EXPECT_EQ(pointers[0].kind, Kind::Scroll);
    EXPECT_EQ(pointers[0].scrollDelta, glm::vec2(0, SdlInput::WHEEL_PIXELS));
    EXPECT_EQ(pointers[1].scrollDelta, glm::vec2(0, -SdlInput::WHEEL_PIXELS));
}

TEST_F(SdlInputTest, CommittedTextAndKeysReachTheEngineButNotTheComposition) {
    SDL_Event composing{};
    // Text still being composed in an input method is not input yet. If it leaked through, the
    // text read below would hold "ni" as well as the committed character.
    composing.edit.type = SDL_TEXTEDITING;
    std::strcpy(composing.edit.text, "ni");
    Handle(composing);
    SDL_Event committed{};
    committed.text.type = SDL_TEXTINPUT;
    std::strcpy(committed.text.text, "你");
    Handle(committed);
    Handle(Key(SDL_KEYDOWN, SDLK_BACKSPACE));
    Handle(Key(SDL_KEYDOWN, SDLK_ESCAPE));
    loop.Step();
    EXPECT_EQ(engine::Input::TextInput(), "你");
    EXPECT_TRUE(engine::Input::GetKeyDown(engine::KeyCode::Backspace));
    EXPECT_TRUE(engine::Input::GetKeyDown(engine::KeyCode::Escape));

    // Holding Escape is one back press: its repeats are no new presses.
    Handle(Key(SDL_KEYDOWN, SDLK_ESCAPE, true));
    // Escape has not been released since the first press, so the new frame must show no key-down
    // for it.
    loop.Step();
    EXPECT_FALSE(engine::Input::GetKeyDown(engine::KeyCode::Escape));
    Handle(Key(SDL_KEYUP, SDLK_ESCAPE));
    loop.Step();
    EXPECT_TRUE(engine::Input::GetKeyUp(engine::KeyCode::Escape));
}

TEST_F(SdlInputTest, EditingKeysReachTheEngineAndRepeatWhileHeld) {
    const std::pair<SDL_Keycode, engine::KeyCode> keys[] = {
        {SDLK_DELETE, engine::KeyCode::Delete},      {SDLK_LEFT, engine::KeyCode::LeftArrow},
        {SDLK_RIGHT, engine::KeyCode::RightArrow},   {SDLK_HOME, engine::KeyCode::Home},
        {SDLK_END, engine::KeyCode::End},            {SDLK_LSHIFT, engine::KeyCode::LeftShift},
        {SDLK_RCTRL, engine::KeyCode::RightControl}, {SDLK_v, engine::KeyCode::V},
    };
    for (const auto& [sdl, key] : keys) {
        Handle(Key(SDL_KEYDOWN, sdl));
        loop.Step();
        EXPECT_TRUE(engine::Input::GetKeyDown(key));
        // Unlike Escape, these keys must act again while held, as when the cursor is moved or
        // characters are deleted, so a repeat counts as a fresh key-down.
        Handle(Key(SDL_KEYDOWN, sdl, true));
        loop.Step();
        EXPECT_TRUE(engine::Input::GetKeyDown(key)) << "a repeat is a new press";
        // Releasing the key before the next one starts keeps the pairs independent of each other.
        Handle(Key(SDL_KEYUP, sdl));
        loop.Step();
        EXPECT_TRUE(engine::Input::GetKeyUp(key));
    }
}

}  // namespace
}  // namespace ktplox
