/*
 * Drives an animator frame by frame and reads its state and the pose of one leg. Parameters set
 * between steps are weighed during the next step, which may switch the state and then plays that
 * state's clip. Because the walk clip turns the leg 10 degrees per second, the leg's angle tells
 * how long the clip has been playing.
 */
#include <gtest/gtest.h>

#include "engine/core/testing/Loop.h"
#include "engine/scene3d/Animator.h"

namespace engine::scene3dtest {
namespace {

using scene3d::Animator;

// A figure whose leg swings while "IsWalking" holds.
class AnimatorTest : public ::testing::Test {
public:
    AnimatorTest() {
        Node* figure = Node::Create("Figure");
        leg = Node::Create("Leg", figure);
        animator = figure->AddComponent<Animator>();
        // The first state added is the one the animator starts in. Its clip ignores the time and
        // puts the leg back to 0.
        animator->AddState("Idle", [](Node& node, float) { node.Find("Leg")->transform().SetLocalEulerAngles({0, 0, 0}); });
        animator->AddState("Walk", [](Node& node, float time) {
            node.Find("Leg")->transform().SetLocalEulerAngles({time * 10.0f, 0, 0});
        });
        animator->AddTransition("Idle", "Walk", {{"IsWalking", Animator::Condition::Mode::If}});
        animator->AddTransition("Walk", "Idle", {{"IsWalking", Animator::Condition::Mode::IfNot}});
    }

    float LegAngle() const { return leg->transform().localEulerAngles().x; }

    testing::Loop loop;
    Node* leg = nullptr;
    Animator* animator = nullptr;
};

TEST_F(AnimatorTest, AParameterChangeSwitchesTheState) {
    loop.Step(2, 0.1);
    EXPECT_EQ(animator->currentState(), "Idle");
    // IsWalking was unset until now, which counted as false.
    animator->SetBool("IsWalking", true);
    loop.Step(1, 0.1);
    EXPECT_EQ(animator->currentState(), "Walk") << "the same frame";
    // Walk's time starts on entry and includes this frame: 0.1 s gives 1 degree. Counting the idle
    // frames too would give 3.
    EXPECT_NEAR(LegAngle(), 1.0f, 1e-3f);
    loop.Step(1, 0.1);
    EXPECT_NEAR(LegAngle(), 2.0f, 1e-3f);
    animator->SetBool("IsWalking", false);
    loop.Step(1, 0.1);
    EXPECT_EQ(animator->currentState(), "Idle");
    EXPECT_NEAR(LegAngle(), 0.0f, 1e-3f);
}

TEST_F(AnimatorTest, SpeedScalesAndZeroFreezesTheClip) {
    animator->SetBool("IsWalking", true);
    animator->SetSpeed(2.0f);
    loop.Step(2, 0.1);
    // Two frames of 0.1 s at double speed make 0.4 s of clip, hence 4 degrees.
    EXPECT_NEAR(LegAngle(), 4.0f, 1e-3f);
    animator->SetSpeed(0.0f);
    loop.Step(3, 0.1);
    EXPECT_NEAR(LegAngle(), 4.0f, 1e-3f);
    animator->SetEnabled(false);
    // With the speed back at 1, a leg that stays still can be put down to the disabled animator
    // alone.
    animator->SetSpeed(1.0f);
    loop.Step(3, 0.1);
    EXPECT_NEAR(LegAngle(), 4.0f, 1e-3f) << "a disabled animator plays nothing";
}

TEST_F(AnimatorTest, FloatConditionsCompareWithTheirThreshold) {
    // An empty clip is allowed; the state can be entered and simply poses nothing.
    animator->AddState("Run", {});
    animator->AddTransition("Walk", "Run", {{"Speed", Animator::Condition::Mode::Greater, 2.0f}});
    animator->SetBool("IsWalking", true);
    // The transition to Run leaves from Walk, so Walk has to be reached first.
    loop.Step();
    // Greater is strict: a value equal to the threshold of 2 doesn't switch.
    animator->SetFloat("Speed", 2.0f);
    loop.Step();
    EXPECT_EQ(animator->currentState(), "Walk");
    animator->SetFloat("Speed", 2.5f);
    loop.Step();
    EXPECT_EQ(animator->currentState(), "Run");
}

TEST_F(AnimatorTest, PlayRestartsAStateFromItsStart) {
    animator->SetBool("IsWalking", true);
    loop.Step(3, 0.1);
    ASSERT_NEAR(LegAngle(), 3.0f, 1e-3f);

    // Playing the current state again sets its time to 0, so the next frame shows 1 degree and not
    // 4.
    animator->Play(animator->currentState());
    loop.Step(1, 0.1);
    EXPECT_NEAR(LegAngle(), 1.0f, 1e-3f);

    // An unknown name is ignored: Walk stays and its time runs on to 0.2 s.
    animator->Play("Swim");
    loop.Step(1, 0.1);
    EXPECT_EQ(animator->currentState(), "Walk");
    EXPECT_NEAR(LegAngle(), 2.0f, 1e-3f);
}

}  // namespace
}  // namespace engine::scene3dtest
