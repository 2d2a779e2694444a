/*
 * Checks how many FixedUpdate calls a frame makes for the scaled time it covers. The counter
 * component notes its total at each Update, which shows that the fixed steps come first. The
 * expected counts follow from a fixed step of 0.02 s.
 */
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/core/testing/Loop.h"

namespace engine::coretest {
namespace {

struct StepCounter : Component {
    int fixedSteps = 0;
    std::vector<int> stepsSeenByUpdate;
    void FixedUpdate() override { ++fixedSteps; }
    void Update() override { stepsSeenByUpdate.push_back(fixedSteps); }
};

class FixedStepTest : public ::testing::Test {
public:
    // The time scale is static state and would otherwise carry over into the next test.
    void TearDown() override { Time::SetTimeScale(1.0f); }

    testing::Loop loop;
    StepCounter* counter = Node::Create("Counter")->AddComponent<StepCounter>();
};

TEST_F(FixedStepTest, AFrameRunsTheWholeStepsItCovers) {
    loop.Step(1, 0.1);
    EXPECT_EQ(counter->fixedSteps, 5);
    EXPECT_EQ(counter->stepsSeenByUpdate.back(), 5) << "fixed steps come before Update";
}

TEST_F(FixedStepTest, PartStepsCarryOverToLaterFrames) {
    // 0.03 s runs one step and leaves 0.01 s, which the next frame completes to a second step. The
    // third frame again leaves 0.01 s, too little for another.
    loop.Step(1, 0.03);
    EXPECT_EQ(counter->fixedSteps, 1);
    loop.Step(1, 0.01);
    EXPECT_EQ(counter->fixedSteps, 2) << "0.04 s covered in all";
    loop.Step(1, 0.01);
    EXPECT_EQ(counter->fixedSteps, 2);
}

TEST_F(FixedStepTest, PausedTimeRunsNoSteps) {
    Time::SetTimeScale(0.0f);
    loop.Step(3, 0.1);
    EXPECT_EQ(counter->fixedSteps, 0);
}

TEST_F(FixedStepTest, ALongFrameRunsABoundedNumberAndDropsTheBacklog) {
    Time::SetTimeScale(3.0f);
    loop.Step(1, 1.0 / 3.0);  // one second of scaled time
    EXPECT_EQ(counter->fixedSteps, Time::MAXIMUM_FIXED_STEPS);
    Time::SetTimeScale(1.0f);
    loop.Step(1, 0.02);
    // One second would need 50 steps. Had the ones beyond the limit been kept, this 0.02 s frame
    // would run more than one.
    EXPECT_EQ(counter->fixedSteps, Time::MAXIMUM_FIXED_STEPS + 1);
}

}  // namespace
}  // namespace engine::coretest
