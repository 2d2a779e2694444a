/*
 * Checks how cameras are found and ordered, and how they convert between screen pixels, world
 * points and rays. The fixture fixes the screen at 400 x 200, so the expected values follow from
 * an aspect of 2, and puts the earlier size back afterwards. Screen points count pixels from the
 * lower left, with the distance in front of the camera as z. The parameterized test then turns the
 * camera and moves its viewport, checking that the conversions undo each other.
 */
#include <glm/gtc/epsilon.hpp>
#include <gtest/gtest.h>

#include "engine/core/Screen.h"
#include "engine/core/testing/Loop.h"
#include "engine/scene3d/Camera.h"

namespace engine::scene3dtest {
namespace {

using scene3d::Camera;

constexpr float TOLERANCE = 1e-3f;

// Compares each component on its own, so the tolerance isn't a limit on the distance between the
// points.
bool Near(glm::vec3 a, glm::vec3 b) { return glm::all(glm::epsilonEqual(a, b, TOLERANCE)); }

class CameraTest : public ::testing::Test {
public:
    CameraTest() { Screen::SetSize(400, 200); }
    ~CameraTest() override { Screen::SetSize(savedScreen.x, savedScreen.y); }

    Camera& AddCamera(const char* name, glm::vec3 position) {
        Node* node = Node::Create(name);
        node->transform().SetPosition(position);
        return *node->AddComponent<Camera>();
    }

    // Initialized before the constructor's body runs, so it still reads the size from before
    // SetSize.
    glm::ivec2 savedScreen{Screen::Width(), Screen::Height()};
    testing::Loop loop;
};

TEST_F(CameraTest, TheMainCameraIsTheEnabledOneTaggedSo) {
    Camera& other = AddCamera("Other", {0, 0, 0});
    EXPECT_EQ(Camera::main(), nullptr);
    Camera& tagged = AddCamera("Main", {0, 0, 0});
    tagged.node().SetTag("MainCamera");
    EXPECT_EQ(Camera::main(), &tagged);
    // Losing the enabled state is enough to stop being the main camera, even with the tag still in
    // place.
    tagged.SetEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr);
    other.node().SetTag("MainCamera");
    EXPECT_EQ(Camera::main(), &other);
}

TEST_F(CameraTest, CamerasAreListedByDepth) {
    // Created first but with the greater depth, so listing by creation order would fail.
    Camera& late = AddCamera("Late", {0, 0, 0});
    late.SetDepth(2);
    Camera& early = AddCamera("Early", {0, 0, 0});
    early.SetDepth(-1);
    EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{&early, &late}));
}

TEST_F(CameraTest, TheViewportCentreLooksStraightAhead) {
    Camera& camera = AddCamera("Camera", {1, 2, -10});
    // The viewport spans x 100 to 300 and y 0 to 200, so its centre is pixel 200, 100.
    camera.SetPixelRect({100, 0, 200, 200});
    scene3d::Ray ray = camera.ScreenPointToRay({200, 100});
    EXPECT_TRUE(Near(ray.direction, {0, 0, 1}));
    // A ray starts on the near plane, not at the camera's own position.
    EXPECT_TRUE(Near(ray.origin, {1, 2, -10 + camera.nearClipPlane()}));
    // The third component is depth along the view: from z = -10 to 0 is 10.
    EXPECT_TRUE(Near(camera.WorldToScreenPoint({1, 2, 0}), {200, 100, 10}));
}

TEST_F(CameraTest, PerspectiveEdgesFollowTheFieldOfView) {
    Camera& camera = AddCamera("Camera", {0, 0, 0});
    // The angle is the vertical one. At distance 5 the half height is 5 * tan(45°) = 5, and the
    // aspect of 2 makes the half width 10.
    camera.SetFieldOfView(90);
    // Half the height is at 45 degrees: the top edge is as high as it is far.
    EXPECT_TRUE(Near(camera.ScreenToWorldPoint({200, 200, 5}), {0, 5, 5}));
    EXPECT_TRUE(Near(camera.ScreenToWorldPoint({400, 100, 5}), {10, 0, 5})) << "twice as wide as high";
}

TEST_F(CameraTest, OrthographicSizeIsHalfTheViewHeight) {
    Camera& camera = AddCamera("Camera", {0, 0, -1});
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(2.5f);
    // The camera stands at z = -1, so depth 1 lands on the plane z = 0.
    EXPECT_TRUE(Near(camera.ScreenToWorldPoint({200, 200, 1}), {0, 2.5f, 0}));
    scene3d::Ray ray = camera.ScreenPointToRay({0, 0});
    EXPECT_TRUE(Near(ray.direction, {0, 0, 1})) << "orthographic rays are parallel";
    // The lower left corner is 2.5 below the centre and 2.5 * 2 = 5 to its left. The origin's z
    // depends on the near plane, so it is left out of the comparison.
    EXPECT_TRUE(Near(glm::vec3(ray.origin.x, ray.origin.y, 0), {-5, -2.5f, 0}));
}

// The viewport is in pixels of the 400 x 200 screen. The cases have to contain pixel 250, 150, at
// least on their edge, since the test uses it with each of them.
struct RoundTripCase {
    bool orthographic;
    glm::vec3 eulerDegrees;
    Rect viewport;
};

class ScreenRoundTripTest : public CameraTest, public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(ScreenRoundTripTest, ScreenAndWorldPointsRoundTrip) {
    const auto& c = GetParam();
    Camera& camera = AddCamera("Camera", {3, -1, 2});
    camera.node().transform().SetEulerAngles(c.eulerDegrees);
    camera.SetOrthographic(c.orthographic);
    camera.SetPixelRect(c.viewport);
    // One point is near the viewport's lower left corner at depth 4, the other is fixed at depth
    // 30, so errors that grow with distance show up.
    for (glm::vec3 screen : {glm::vec3(c.viewport.x + 10, c.viewport.y + 20, 4), glm::vec3(250, 150, 30)}) {
        glm::vec3 world = camera.ScreenToWorldPoint(screen);
        EXPECT_TRUE(Near(camera.WorldToScreenPoint(world), screen));
        scene3d::Ray ray = camera.ScreenPointToRay(screen);
        // Seven units along the ray is some other depth than the point's own, so just the pixel is
        // compared: a whole ray has to project onto one pixel.
        glm::vec3 onRay = camera.WorldToScreenPoint(ray.GetPoint(7));
        EXPECT_TRUE(Near({onRay.x, onRay.y, 0}, {screen.x, screen.y, 0}));
    }
}

INSTANTIATE_TEST_SUITE_P(Cameras, ScreenRoundTripTest,
                         ::testing::Values(RoundTripCase{false, {0, 0, 0}, {0, 0, 400, 200}},
                                           RoundTripCase{false, {20, 130, 10}, {50, 40, 300, 150}},
                                           RoundTripCase{true, {-30, 45, 0}, {0, 0, 400, 200}},
                                           RoundTripCase{true, {0, 200, 0}, {100, 50, 200, 100}}));

TEST_F(CameraTest, ATargetTextureIsTheCamerasScreen) {
    Camera& camera = AddCamera("Camera", {0, 0, 0});
    camera.SetTargetTexture(std::make_shared<RenderTexture>(513, 513));
    // Measured against the 513-wide texture this is the full rect 0, 0, 1, 1. Measured against the
    // 400 x 200 screen it would exceed 1, and the aspect would not follow the texture.
    camera.SetPixelRect({0, 0, 513, 513});
    EXPECT_EQ(camera.pixelWidth(), 513);
    EXPECT_EQ(camera.rect(), (Rect{0, 0, 1, 1}));
    EXPECT_FLOAT_EQ(camera.aspect(), 1.0f);
}

}  // namespace
}  // namespace engine::scene3dtest
