/*
 * Checks how input fed between frames reaches components. Each test pushes keys, pointer events or
 * text, steps the loop, and compares the strings that a probe component built in Update, one for
 * each frame. Input has to be fed before the step that is meant to see it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Input.h"
#include "engine/core/Node.h"
#include "engine/core/testing/Loop.h"

namespace engine {
namespace {

// Records what Update sees of the input, frame by frame.
class InputProbe : public Component {
public:
    std::vector<std::string> seen;

protected:
    void Update() override {
        std::string frame;
        if (Input::GetKeyDown(KeyCode::Escape)) frame += "down ";
        if (Input::GetKey(KeyCode::Escape)) frame += "held ";
        if (Input::GetKeyUp(KeyCode::Escape)) frame += "up ";
        // The entry ends with the number of pointer events and the text in quotes, as in "down
        // held 1 'ab'".
        frame += std::to_string(Input::PointerEvents().size()) + " '" + Input::TextInput() + "'";
        seen.push_back(frame);
    }
};

TEST(InputTest, FedInputBelongsToTheNextFrameOnly) {
    testing::Loop loop;
    auto* probe = Node::Create("Probe")->AddComponent<InputProbe>();

    Input::PressKey(KeyCode::Escape);
    Input::PushPointer({PointerInput::Kind::Down, 0, {10.0f, 20.0f}});
    Input::PushText("ab");
    loop.Step();
    loop.Step();
    Input::ReleaseKey(KeyCode::Escape);
    loop.Step();
    loop.Step();

    // The press, pointer event and text show in frame 1 only, while the key stays held through
    // frame 2. The release shows in frame 3 and is gone in frame 4.
    EXPECT_EQ(probe->seen, (std::vector<std::string>{"down held 1 'ab'", "held 0 ''", "up 0 ''", "0 ''"}));
}

TEST(InputTest, APressAndReleaseFedTogetherAreBothSeenInOneFrame) {
    testing::Loop loop;
    auto* probe = Node::Create("Probe")->AddComponent<InputProbe>();

    Input::PressKey(KeyCode::Escape);
    Input::ReleaseKey(KeyCode::Escape);
    loop.Step();

    // Both edges are reported, but "held" is missing because the key is already up when Update
    // looks.
    EXPECT_EQ(probe->seen, (std::vector<std::string>{"down up 0 ''"}));
}

// Records the primary pointer as Update sees it.
class PrimaryPointerProbe : public Component {
public:
    std::vector<std::string> seen;

protected:
    void Update() override {
        std::string frame;
        if (Input::GetPrimaryPointerDown()) frame += "down ";
        if (Input::GetPrimaryPointer()) frame += "held ";
        if (Input::GetPrimaryPointerUp()) frame += "up ";
        const glm::vec2 at = Input::PrimaryPointerPosition();
        // Coordinates are cut to whole numbers to keep the strings simple to compare.
        frame += std::to_string(static_cast<int>(at.x)) + "," + std::to_string(static_cast<int>(at.y));
        seen.push_back(frame);
    }
};

TEST(InputTest, ThePrimaryPointerIsTheFirstLeftPressUntilItsRelease) {
    using Kind = PointerInput::Kind;
    testing::Loop loop;
    auto* probe = Node::Create("Probe")->AddComponent<PrimaryPointerProbe>();
    // Each inner list is one frame's events, given as kind, pointer id, position and, where it
    // matters, button.
    const std::vector<std::vector<PointerInput>> frames{
        {{Kind::Move, 7, {1, 1}}, {Kind::Down, 3, {5, 5}, PointerButton::Right}},  // neither is a press of the left
        {{Kind::Down, 1, {10, 20}}, {Kind::Down, 2, {90, 90}}},                    // the first press is primary
        {{Kind::Move, 2, {80, 80}}, {Kind::Move, 1, {14, 20}}},                    // the second finger is not
        {},
        {{Kind::Up, 2, {80, 80}}},
        {{Kind::Up, 1, {15, 21}}},
        {{Kind::Down, 2, {30, 30}}, {Kind::Leave, 2, {31, 30}}},  // a finger that left ends as released
    };
    for (const auto& frame : frames) {
        for (const auto& pointer : frame) {
            Input::PushPointer(pointer);
        }
        // All of a frame's events are pushed before its step, so Update sees them together.
        loop.Step();
    }

    // Pointer 7 leaves the position at 0,0. Pointer 1 then holds the role until its release at
    // 15,21, whatever pointer 2 does meanwhile. Pointer 2 becomes primary only by pressing anew in
    // the last frame, where its Leave gives "down up" without "held", at the place where it left.
    EXPECT_EQ(probe->seen, (std::vector<std::string>{"0,0", "down held 10,20", "held 14,20", "held 14,20", "held 14,20",
                                                     "up 15,21", "down up 31,30"}));
}

}  // namespace
}  // namespace engine
