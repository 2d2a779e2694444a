/*
 * Checks the frame clock by stepping the loop with chosen frame lengths and reading the static
 * Time values. Scaled time is subject to the time scale and to a cap per frame, while unscaled
 * time follows the manual clock exactly. The values are global, so a new loop has to reset them.
 */
#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "engine/core/testing/Loop.h"

namespace engine {
namespace {

class TimeTest : public ::testing::Test {
protected:
    testing::Loop loop;
};

TEST_F(TimeTest, FrameTimesFollowTheManualClock) {
    loop.Step(2, 0.25);
    EXPECT_EQ(Time::frameCount(), 2);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.25f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.25f);
    EXPECT_FLOAT_EQ(Time::time(), 0.5f);
    EXPECT_FLOAT_EQ(Time::realtimeSinceStartup(), 0.5f);
    // Two frames of 0.25 s are 500 ms on the same manual clock.
    EXPECT_EQ(Application::NowMilliseconds(), 500);
}

TEST_F(TimeTest, ALongFrameIsCappedInScaledTimeOnly) {
    loop.Step(1, 2.0);
    EXPECT_FLOAT_EQ(Time::deltaTime(), Time::MAXIMUM_DELTA_TIME);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 2.0f);
    // The cap also applies to the running total, so scaled time falls behind unscaled time after a
    // long frame.
    EXPECT_FLOAT_EQ(Time::time(), Time::MAXIMUM_DELTA_TIME);
    EXPECT_FLOAT_EQ(Time::unscaledTime(), 2.0f);
}

TEST_F(TimeTest, TimeScaleScalesDeltaTimeAndZeroPauses) {
    Time::SetTimeScale(0.5f);
    loop.Step(1, 0.2);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.1f);
    Time::SetTimeScale(0);
    loop.Step(1, 0.2);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.0f);
    // The first frame added 0.2 * 0.5 = 0.1 s. The paused one adds nothing, while its unscaled
    // length is still reported.
    EXPECT_FLOAT_EQ(Time::time(), 0.1f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.2f);
}

TEST_F(TimeTest, AFreshLoopStartsFromZero) {
    loop.Step(3);
    // Created while the fixture's loop still exists, so the reset comes from creating a loop, not
    // from destroying the old one.
    testing::Loop fresh;
    EXPECT_EQ(Time::frameCount(), 0);
    EXPECT_EQ(Application::NowMilliseconds(), 0);
}

}  // namespace
}  // namespace engine
