/*
 * Casts rays and points at colliders and checks what is hit, where and how far away. Most rays
 * start at z = -10 and run along +Z, so a hit distance is 10 plus the z of the surface. The tap
 * tests go a longer way: a world point is projected to a pixel by the main camera and turned back
 * into a ray, which ties the physics queries to the camera's viewport. Colliders keep their
 * default shape unless a test changes it.
 */
#include <gtest/gtest.h>

#include "engine/core/Screen.h"
#include "engine/core/testing/Loop.h"
#include "engine/scene3d/BoxCollider.h"
#include "engine/scene3d/BoxCollider2D.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/CapsuleCollider.h"
#include "engine/scene3d/Physics.h"
#include "engine/scene3d/Physics2D.h"
#include "engine/scene3d/SphereCollider.h"

namespace engine::scene3dtest {
namespace {

using scene3d::Physics;
using scene3d::Ray;

// The node owns the component, so the reference stays good as long as the node lives.
template <typename T>
T& AddCollider(const char* name, glm::vec3 position) {
    Node* node = Node::Create(name);
    node->transform().SetPosition(position);
    return *node->AddComponent<T>();
}

class PhysicsTest : public ::testing::Test {
public:
    PhysicsTest() {
        // A portrait screen whose middle is pixel 540, 960; the viewport test below relies on
        // these numbers.
        Screen::SetSize(1080, 1920);
        Node* node = Node::Create("Main Camera");
        node->SetTag("MainCamera");
        node->transform().SetPosition({0, 0, -10});
        camera = node->AddComponent<scene3d::Camera>();
    }
    ~PhysicsTest() override { Screen::SetSize(savedScreen.x, savedScreen.y); }

    // The screen pixel the main camera shows a world point at.
    glm::vec2 TapOver(glm::vec3 world) const { return glm::vec2(camera->WorldToScreenPoint(world)); }

    glm::ivec2 savedScreen{Screen::Width(), Screen::Height()};
    testing::Loop loop;
    scene3d::Camera* camera = nullptr;
};

TEST_F(PhysicsTest, ATapHitsTheNearestBoxUnderIt) {
    // From the camera at z = -10 the ray to 2, 1, 0 goes on through 3, 1.5, 5, so it meets both
    // boxes in their middle. The farther one is created first, so returning the first collider
    // found would fail.
    auto& far = AddCollider<scene3d::BoxCollider>("Far", {3, 1.5f, 5});  // further along the same ray
    auto& near = AddCollider<scene3d::BoxCollider>("Near", {2, 1, 0});
    auto hit = Physics::Raycast(camera->ScreenPointToRay(TapOver({2, 1, 0})));
    ASSERT_TRUE(hit);
    EXPECT_EQ(&hit->node(), &near.node());
    // A default box is one unit wide, so the face towards the camera is at z = -0.5 and its normal
    // points back along -Z.
    EXPECT_NEAR(hit->point.z, -0.5f, 1e-3f) << "the front face";
    EXPECT_NEAR(hit->normal.z, -1.0f, 1e-3f);

    near.node().SetActive(false);
    hit = Physics::Raycast(camera->ScreenPointToRay(TapOver({2, 1, 0})));
    ASSERT_TRUE(hit) << "an inactive node is passed through";
    EXPECT_EQ(&hit->node(), &far.node());
    // Disabling just the collider hides it from the cast as well, with its node still active.
    far.SetEnabled(false);
    EXPECT_FALSE(Physics::Raycast(camera->ScreenPointToRay(TapOver({2, 1, 0}))));
}

TEST_F(PhysicsTest, TapsGoThroughTheViewport) {
    auto& box = AddCollider<scene3d::BoxCollider>("Box", {0, 0, 0});
    // Has to be taken before the viewport changes, as it is the pixel where the full-screen view
    // showed the box.
    glm::vec2 centre = TapOver({0, 0, 0});
    camera->SetPixelRect({540, 0, 540, 1920});
    EXPECT_FALSE(Physics::Raycast(camera->ScreenPointToRay(centre))) << "the old centre is the viewport's left edge";
    // The viewport spans x 540 to 1080, so its middle is 810, 960.
    auto hit = Physics::Raycast(camera->ScreenPointToRay({810, 960}));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, &box);
}

TEST_F(PhysicsTest, DistanceAndLayersLimitTheCast) {
    auto& box = AddCollider<scene3d::BoxCollider>("Box", {0, 0, 0});
    Ray ray({0, 0, -10}, {0, 0, 1});
    // The front face is 9.5 away, so a limit of 9.0 stops short and 9.6 reaches it.
    EXPECT_FALSE(Physics::Raycast(ray, 9.0f));
    ASSERT_TRUE(Physics::Raycast(ray, 9.6f));
    EXPECT_NEAR(Physics::Raycast(ray)->distance, 9.5f, 1e-4f);
    box.node().SetLayer(5);
    // The mask has one bit per layer: a node on layer 5 is found through 1 << 5 and skipped by 1
    // << 3.
    EXPECT_FALSE(Physics::Raycast(ray, 100.0f, 1 << 3));
    EXPECT_TRUE(Physics::Raycast(ray, 100.0f, 1 << 5));
}

TEST_F(PhysicsTest, TheNodesPlacementTurnsAndScalesTheShape) {
    auto& box = AddCollider<scene3d::BoxCollider>("Box", {0, 0, 0});
    box.node().transform().SetLocalScale({4, 1, 1});
    // Scaled by 4 the box reaches from x = -2 to 2, so a ray at 1.5 hits. Turned by 90 degrees
    // about Y it reaches just 0.5 to the side but 2 towards the camera, hence the distance of 8
    // below.
    EXPECT_TRUE(Physics::Raycast(Ray({1.5f, 0, -10}, {0, 0, 1})));
    box.node().transform().SetEulerAngles({0, 90, 0});
    EXPECT_FALSE(Physics::Raycast(Ray({1.5f, 0, -10}, {0, 0, 1})));
    auto hit = Physics::Raycast(Ray({0, 0, -10}, {0, 0, 1}));
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 8.0f, 1e-4f) << "the long side now runs along Z";
}

TEST_F(PhysicsTest, RoundShapesAreHitOnTheirSurface) {
    auto& sphere = AddCollider<scene3d::SphereCollider>("Sphere", {0, 0, 0});
    sphere.radius = 2.0f;
    auto hit = Physics::Raycast(Ray({0, 0, -10}, {0, 0, 1}));
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 8.0f, 1e-4f);
    EXPECT_FALSE(Physics::Raycast(Ray({2.1f, 0, -10}, {0, 0, 1})));
    EXPECT_FALSE(Physics::Raycast(Ray({0, 0, 0}, {0, 0, 1}))) << "a ray from inside";

    auto& capsule = AddCollider<scene3d::CapsuleCollider>("Capsule", {10, 0, 0});
    // The ray is off the middle in height but still meets the straight side, 0.5 in front of the
    // axis.
    hit = Physics::Raycast(Ray({10, 0.4f, -10}, {0, 0, 1}));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, &capsule);
    EXPECT_NEAR(hit->distance, 9.5f, 1e-4f) << "the side";
    // Cast from above, the top is met at y = 1, which is 5 - 4.
    hit = Physics::Raycast(Ray({10, 5, 0}, {0, -1, 0}));
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 4.0f, 1e-4f) << "the round top";
    // The rounded end is centred at y = 0.5 with radius 0.5. This ray passes 0.45 beside and 0.45
    // above that centre, about 0.64 away, so it misses although it is within the capsule's
    // bounding box.
    EXPECT_FALSE(Physics::Raycast(Ray({10.45f, 0.95f, -10}, {0, 0, 1}))) << "beside the top's curve";
}

TEST_F(PhysicsTest, APointFindsTheTwoDimensionalBoxHoldingIt) {
    // The two unit boxes share the edge x = -2: one covers -3 to -2, the other -2 to -1. The
    // points tested stay clear of that edge.
    auto& block = AddCollider<scene3d::BoxCollider2D>("Block", {-2.5f, 1.5f, 0});
    auto& other = AddCollider<scene3d::BoxCollider2D>("Other", {-1.5f, 1.5f, 0});
    // Depth 10 from the camera at z = -10 brings the pixel back to the plane z = 0.
    glm::vec3 tap = camera->ScreenToWorldPoint(glm::vec3(TapOver({-2.6f, 1.4f, 0}), 10));
    EXPECT_EQ(scene3d::Physics2D::OverlapPoint(glm::vec2(tap)), &block);
    EXPECT_EQ(scene3d::Physics2D::OverlapPoint({-1.2f, 1.9f}), &other);
    EXPECT_EQ(scene3d::Physics2D::OverlapPoint({0, 0}), nullptr);
    other.node().SetActive(false);
    EXPECT_EQ(scene3d::Physics2D::OverlapPoint({-1.2f, 1.9f}), nullptr);
}

}  // namespace
}  // namespace engine::scene3dtest
