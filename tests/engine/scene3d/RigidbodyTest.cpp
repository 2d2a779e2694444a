/*
 * Checks that moves asked of a body are held until a fixed step runs, and are then applied once.
 * The loop's frame time decides how many fixed steps a frame contains, so the tests choose it to
 * land before or on a step of 0.02 s.
 */
#include <glm/gtc/epsilon.hpp>
#include <gtest/gtest.h>

#include "engine/core/Math3D.h"
#include "engine/core/testing/Loop.h"
#include "engine/scene3d/Rigidbody.h"

namespace engine::scene3dtest {
namespace {

class RigidbodyTest : public ::testing::Test {
public:
    testing::Loop loop;
    scene3d::Rigidbody* body = Node::Create("Body")->AddComponent<scene3d::Rigidbody>();
};

TEST_F(RigidbodyTest, MovesWaitForTheNextFixedStepAndTheLastWins) {
    loop.Step(1, 0.02);
    body->MovePosition({1, 0, 0});
    body->MovePosition({2, 0, 0});
    body->MoveRotation(Math3D::LookRotation({1, 0, 0}));
    EXPECT_EQ(body->position(), glm::vec3(0, 0, 0)) << "not before the step";
    // The time left over is kept: this 0.01 and the next add up to one step.
    loop.Step(1, 0.01);
    EXPECT_EQ(body->position(), glm::vec3(0, 0, 0)) << "half a step runs no step";
    loop.Step(1, 0.01);
    EXPECT_EQ(body->position(), glm::vec3(2, 0, 0));
    EXPECT_TRUE(glm::all(glm::epsilonEqual(body->node().transform().forward(), glm::vec3(1, 0, 0), 1e-5f)));
}

TEST_F(RigidbodyTest, AMoveAppliesOnceAndLeavesLaterChangesAlone) {
    loop.Step();
    body->MovePosition({0, 3, 0});
    loop.Step();
    // Were the earlier move still pending, the following steps would pull the body back to 0, 3,
    // 0.
    body->node().transform().SetPosition({5, 5, 5});
    loop.Step(3);
    EXPECT_EQ(body->position(), glm::vec3(5, 5, 5));
}

}  // namespace
}  // namespace engine::scene3dtest
