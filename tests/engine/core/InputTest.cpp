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

    EXPECT_EQ(probe->seen, (std::vector<std::string>{"down held 1 'ab'", "held 0 ''", "up 0 ''", "0 ''"}));
}

TEST(InputTest, APressAndReleaseFedTogetherAreBothSeenInOneFrame) {
    testing::Loop loop;
    auto* probe = Node::Create("Probe")->AddComponent<InputProbe>();

    Input::PressKey(KeyCode::Escape);
    Input::ReleaseKey(KeyCode::Escape);
    loop.Step();

    EXPECT_EQ(probe->seen, (std::vector<std::string>{"down up 0 ''"}));
}

}  // namespace
}  // namespace engine
