/*
 * Checks how node transforms combine along the parent chain and how the rotation helpers behave,
 * using small cases that can be worked out by hand. A world placement is derived from the local
 * values of a node and its ancestors, so the tests change either end and read the other. The
 * expected values fix the conventions: forward is +Z, right is +X, up is +Y, and angles are in
 * degrees unless a step is given in radians.
 */
#include <cmath>

#include <glm/gtc/epsilon.hpp>
#include <gtest/gtest.h>

#include "engine/core/ChangeCounter.h"
#include "engine/core/Math3D.h"
#include "engine/core/Node.h"
#include "engine/core/testing/Loop.h"

namespace engine::coretest {
namespace {

// An absolute tolerance for each component, which absorbs the rounding of sines, cosines and
// quaternion products.
constexpr float TOLERANCE = 1e-4f;

void ExpectNear(glm::vec3 actual, glm::vec3 expected) {
    EXPECT_TRUE(glm::all(glm::epsilonEqual(actual, expected, TOLERANCE)))
        << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") expected (" << expected.x << ", "
        << expected.y << ", " << expected.z << ")";
}

class TransformTest : public ::testing::Test {
public:
    testing::Loop loop;
    Node* parent = Node::Create("Parent");
    Node* child = Node::Create("Child", parent);
};

TEST_F(TransformTest, WorldPlacementComposesTheTree) {
    parent->transform().SetLocalPosition({10, 0, 0});
    parent->transform().SetLocalEulerAngles({0, 90, 0});
    parent->transform().SetLocalScale({2, 2, 2});
    child->transform().SetLocalPosition({0, 0, 1});
    // A quarter turn about Y takes forward (+Z) to right (+X); the scale doubles the offset.
    ExpectNear(child->transform().position(), {12, 0, 0});
    ExpectNear(child->transform().forward(), {1, 0, 0});
    // The child has no scale of its own, but the parent doubles the offset: one unit forward is 2
    // along +X, from 12 to 14.
    ExpectNear(child->transform().TransformPoint({0, 0, 1}), {14, 0, 0});
    ExpectNear(child->transform().InverseTransformPoint({14, 0, 0}), {0, 0, 1});
}

TEST_F(TransformTest, CachedWorldPlacementFollowsAncestorsAndNewParents) {
    child->transform().SetLocalPosition({1, 0, 0});
    ExpectNear(child->transform().position(), {1, 0, 0});
    // The read above may have cached the child's world position. Moving the parent has to make
    // that value stale, or the next read would still give y = 0.
    parent->transform().SetLocalPosition({0, 5, 0});
    ExpectNear(child->transform().position(), {1, 5, 0});

    Node* other = Node::Create("Other");
    other->transform().SetLocalPosition({0, 0, 7});
    // The local position (1, 0, 0) is kept, so the world position changes with the new parent.
    child->SetParent(other);
    ExpectNear(child->transform().position(), {1, 0, 7});
}

TEST_F(TransformTest, WorldSettersKeepTheParentsPlacement) {
    parent->transform().SetLocalPosition({3, 0, 0});
    parent->transform().SetLocalEulerAngles({0, 180, 0});
    child->transform().SetPosition({4, 1, 0});
    // The world offset from the parent is (1, 1, 0). Undoing the parent's half turn about Y flips
    // x and gives (-1, 1, 0).
    ExpectNear(child->transform().localPosition(), {-1, 1, 0});
    // The constructor takes w first, so this is the identity. To face that way in the world, the
    // child must cancel the parent's 180 degrees locally.
    child->transform().SetRotation(glm::quat(1, 0, 0, 0));
    ExpectNear(child->transform().localEulerAngles(), {0, 180, 0});
}

TEST_F(TransformTest, ReparentingKeepsTheLocalPlacementOrWithWorldPositionStaysTheWorldPose) {
    parent->transform().SetLocalPosition({10, 0, 0});
    parent->transform().SetLocalEulerAngles({0, 90, 0});
    child->transform().SetLocalPosition({0, 0, 1});
    child->transform().SetLocalScale({3, 3, 3});
    Node* other = Node::Create("Other");
    other->transform().SetLocalPosition({0, 5, 0});
    other->transform().SetLocalScale({0.5f, 0.5f, 0.5f});

    glm::vec3 position = child->transform().position();
    glm::quat rotation = child->transform().rotation();
    // With true, the world pose is kept and the local values are recomputed. A world scale of 3
    // under a parent scaled by 0.5 needs a local scale of 6.
    child->SetParent(other, true);
    EXPECT_EQ(child->parent(), other);
    ExpectNear(child->transform().position(), position);
    // A quaternion and its negative describe the same rotation, so the sign of the dot product is
    // dropped.
    EXPECT_NEAR(glm::abs(glm::dot(child->transform().rotation(), rotation)), 1.0f, TOLERANCE);
    ExpectNear(child->transform().localScale(), {6, 6, 6});
    ExpectNear(child->transform().TransformPoint({0, 0, 1}), position + rotation * glm::vec3(0, 0, 3));

    // Without the flag the local values are kept instead, so the scale stays 6 although the new
    // parent isn't scaled.
    child->SetParent(parent);
    ExpectNear(child->transform().localScale(), {6, 6, 6});
    ExpectNear(child->transform().position(), parent->transform().TransformPoint(child->transform().localPosition()));
}

TEST_F(TransformTest, ChangesAreCountedAndTheSameValueIsNoChange) {
    auto before = ChangeCounter::Value();
    child->transform().SetLocalScale({2, 2, 2});
    EXPECT_GT(ChangeCounter::Value(), before);
    before = ChangeCounter::Value();
    // Repeats the scale just set, and then sets position and angles to the zeros they already
    // have. None of the three may move the counter.
    child->transform().SetLocalScale({2, 2, 2});
    child->transform().SetLocalPosition({0, 0, 0});
    child->transform().SetLocalEulerAngles({0, 0, 0});
    EXPECT_EQ(ChangeCounter::Value(), before);
}

TEST_F(TransformTest, RotateAroundMovesAndTurns) {
    child->transform().SetPosition({1, 0, 0});
    // The node circles the given point and is turned by the same angle, so both its position and
    // its own rotation change.
    child->transform().RotateAround({0, 0, 0}, {0, 1, 0}, 90);
    // Clockwise seen from above: +X goes to -Z.
    ExpectNear(child->transform().position(), {0, 0, -1});
    ExpectNear(child->transform().eulerAngles(), {0, 90, 0});
}

TEST_F(TransformTest, LookAtFacesTheTarget) {
    child->transform().SetPosition({0, 0, 0});
    child->transform().LookAt({0, 0, -5});
    ExpectNear(child->transform().forward(), {0, 0, -1});
    ExpectNear(child->transform().up(), {0, 1, 0});
}

struct EulerCase {
    glm::vec3 degrees;
};

class EulerRoundTripTest : public ::testing::TestWithParam<EulerCase> {};

// Compares the angles one by one, so they must come back in the range used here: 350 has to return
// as 350 and not as -10, although both mean the same rotation.
TEST_P(EulerRoundTripTest, DegreesSurviveAQuaternion) {
    glm::vec3 degrees = GetParam().degrees;
    glm::quat rotation = Math3D::FromEulerDegrees(degrees);
    ExpectNear(Math3D::ToEulerDegrees(rotation), degrees);
}

INSTANTIATE_TEST_SUITE_P(Angles, EulerRoundTripTest,
                         ::testing::Values(EulerCase{{0, 0, 0}}, EulerCase{{30, 0, 0}}, EulerCase{{0, 45, 0}},
                                           EulerCase{{0, 0, 60}}, EulerCase{{10, 20, 30}},
                                           EulerCase{{350, 270, 5}}));

TEST(Math3DTest, EulerAnglesTurnZThenXThenY) {
    // X by 90 then Y by 90: forward goes down (-Y) and stays down.
    glm::quat rotation = Math3D::FromEulerDegrees({90, 90, 0});
    // The order matters: turning about Y first would take forward to +X, where the turn about X
    // leaves it.
    ExpectNear(rotation * glm::vec3(0, 0, 1), {0, -1, 0});
    ExpectNear(rotation * glm::vec3(1, 0, 0), {0, 0, -1});
}

TEST(Math3DTest, RotateTowardsTurnsByAtMostTheStepAndKeepsLength) {
    // The last two arguments limit the turn in radians and the change in length. The target is a
    // quarter turn away, about 1.57, so the step stops at 0.5, and the length stays 2 although the
    // target's is 1.
    glm::vec3 turned = Math3D::RotateTowards({0, 0, 2}, {1, 0, 0}, 0.5f, 0.0f);
    EXPECT_NEAR(glm::length(turned), 2.0f, TOLERANCE);
    EXPECT_NEAR(std::acos(glm::dot(glm::normalize(turned), glm::vec3(0, 0, 1))), 0.5f, TOLERANCE);
    EXPECT_GT(turned.x, 0.0f) << "turned towards the target";

    // A step larger than the remaining angle ends at the target and doesn't overshoot it.
    ExpectNear(Math3D::RotateTowards({0, 0, 1}, {1, 0, 0}, 10.0f, 0.0f), {1, 0, 0});
    // For opposite vectors no single turning plane is given. The test leaves the plane open and
    // checks only the length and the angle turned.
    glm::vec3 opposite = Math3D::RotateTowards({0, 0, 1}, {0, 0, -1}, 0.1f, 0.0f);
    EXPECT_NEAR(glm::length(opposite), 1.0f, TOLERANCE) << "an opposite target still turns";
    EXPECT_NEAR(opposite.z, std::cos(0.1f), TOLERANCE);
    // A zero vector has no direction to turn from, so it takes the target's. Its length grows by
    // at most 1, giving 1 and not 3.
    ExpectNear(Math3D::RotateTowards({0, 0, 0}, {3, 0, 0}, 1.0f, 1.0f), {1, 0, 0});
}

TEST(Math3DTest, LookRotationPointsForwardAndKeepsUp) {
    glm::quat rotation = Math3D::LookRotation({1, 0, 1});
    // The forward argument needn't have unit length: (1, 0, 1) gives the same rotation as its
    // normalised form.
    ExpectNear(rotation * glm::vec3(0, 0, 1), glm::normalize(glm::vec3(1, 0, 1)));
    ExpectNear(rotation * glm::vec3(0, 1, 0), {0, 1, 0});
    ExpectNear(Math3D::LookRotation({0, 5, 0}) * glm::vec3(0, 0, 1), {0, 1, 0});  // forward along up
    // A zero forward vector gives no direction, and the result then faces +Z.
    ExpectNear(Math3D::LookRotation({0, 0, 0}) * glm::vec3(0, 0, 1), {0, 0, 1});
}

}  // namespace
}  // namespace engine::coretest
