/*
 * Checks how the microscope model turns under a drag, by feeding presses, moves and releases
 * through the UI canvas and reading back the model's yaw, the remembered touch position and the
 * count of rotation events. Each test starts from the same scene, in which a drag can begin only
 * on free screen. The tests then take away one condition at a time: the free start point, the main
 * camera, the screen width, the permission to rotate and the uncovered bench.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <glm/trigonometric.hpp>

#include "LaboratoryUiFixture.h"
#include "app/laboratory/BaseLaboratoryController.h"
#include "app/laboratory/MicroscopeController.h"
#include "engine/core/Screen.h"
#include "engine/scene3d/BoxCollider.h"
#include "engine/scene3d/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

namespace ktplox {
namespace {

using engine::Node;

// The model at the origin seen by the main camera from 5 units in front,
// a part with a collider on its right and a button at the bottom.
class MicroscopeControllerTest : public testing::LaboratoryUiFixture {
protected:
    void SetUp() override {
        LaboratoryUiFixture::SetUp();
        Node* cameraNode = Node::Create("Main Camera");
        cameraNode->SetTag(engine::scene3d::Camera::MAIN_CAMERA_TAG);
        cameraNode->transform().SetPosition({0, 0, -5});
        camera = cameraNode->AddComponent<engine::scene3d::Camera>();
        Node* model = Node::Create("NewMicroscope");
        microscope = model->AddComponent<MicroscopeController>();
        microscope->onRotating.Add([this] { ++rotatingSteps; });
        Node* part = Node::Create("Part", model);
        part->transform().SetLocalPosition({1.5f, 0, 0});
        part->AddComponent<engine::scene3d::BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
        Node& button = ui.AddNode("Button", {300, 120}, {0, -800});
        button.AddComponent<engine::ui::Image>();
        button.AddComponent<engine::ui::Button>();
        loop.Step();
        partPoint = glm::vec2(camera->WorldToScreenPoint({1.5f, 0, 0}));
        buttonPoint = engine::testing::UiTestCanvas::CenterOf(button);
    }

    // Degrees the model has turned about its vertical axis.
    float Yaw() const {
        // The angle is 0 while forward is +z and wraps at 180 degrees, so it matches TurnFor only
        // for drags under half a screen width.
        const glm::vec3 forward = microscope->node().transform().forward();
        return glm::degrees(std::atan2(forward.x, forward.z));
    }

    // A full screen width of travel is one whole turn, and travel to the right gives a negative
    // yaw: half a width makes -180 degrees.
    float TurnFor(float pixels) const { return pixels * -360.0f / static_cast<float>(engine::Screen::Width()); }

    engine::scene3d::Camera* camera = nullptr;
    MicroscopeController* microscope = nullptr;
    int rotatingSteps = 0;
    glm::vec2 partPoint{};
    glm::vec2 buttonPoint{};
    const glm::vec2 beside{300, 1200};
};

TEST_F(MicroscopeControllerTest, ADragTurnsByItsHorizontalPartOnceThePointerIsFivePixelsAway) {
    ui.PressAt(beside);
    EXPECT_TRUE(microscope->IsRotating());
    EXPECT_EQ(microscope->lastTouchPosition, glm::vec3(beside, 0));
    ui.MoveTo(beside + glm::vec2(4, 0));  // 4 pixels away: nothing, nothing remembered
    EXPECT_FLOAT_EQ(Yaw(), 0.0f);
    EXPECT_EQ(rotatingSteps, 0);

    // The distance takes in both axes, sqrt(9 + 16) = 5, and is measured from the press, since the
    // 4 pixel move did not replace the remembered point.
    ui.MoveTo(beside + glm::vec2(3, 4));  // 5 pixels away: the whole 3 pixels across count
    EXPECT_NEAR(Yaw(), TurnFor(3), 1e-4);
    EXPECT_EQ(rotatingSteps, 1);
    EXPECT_EQ(microscope->lastTouchPosition, glm::vec3(beside + glm::vec2(3, 4), 0));

    // Measured from the last remembered point, x goes from +3 to -97, a step of -100 that brings
    // the total to -97 pixels' worth.
    ui.MoveTo(beside + glm::vec2(-97, 4));  // back across: the other way
    EXPECT_NEAR(Yaw(), TurnFor(-97), 1e-3);
    EXPECT_EQ(rotatingSteps, 2);

    ui.ReleaseAt(beside + glm::vec2(-97, 4));
    EXPECT_FALSE(microscope->IsRotating());
    EXPECT_EQ(microscope->lastTouchPosition, glm::vec3(0));
    ui.MoveTo(beside + glm::vec2(200, 0));
    EXPECT_EQ(rotatingSteps, 2) << "a released pointer turns nothing";
}

TEST_F(MicroscopeControllerTest, APressOnAColliderOrOnTheUiStartsNoDrag) {
    for (glm::vec2 press : {partPoint, buttonPoint}) {
        ui.PressAt(press);
        // 200 pixels is far past the five pixel threshold, so only the place of the press can hold
        // the model still.
        ui.MoveTo(press + glm::vec2(-200, 0));
        ui.ReleaseAt(press + glm::vec2(-200, 0));
    }
    EXPECT_FALSE(microscope->IsRotating());
    EXPECT_EQ(rotatingSteps, 0);
    EXPECT_FLOAT_EQ(Yaw(), 0.0f);
}

TEST_F(MicroscopeControllerTest, WithoutAMainCameraOrAScreenWidthNothingTurns) {
    camera->node().SetActive(false);
    ui.PressAt(beside);
    ui.MoveTo(beside + glm::vec2(100, 0));
    EXPECT_FALSE(microscope->IsRotating());
    ui.ReleaseAt(beside);

    camera->node().SetActive(true);
    // TurnFor divides by the width, so a width of 0 has no defined turn; the expected outcome is
    // no step at all.
    engine::Screen::SetSize(0, engine::Screen::Height());
    ui.PressAt(beside);
    ui.MoveTo(beside + glm::vec2(100, 0));
    EXPECT_EQ(rotatingSteps, 0);
    EXPECT_FLOAT_EQ(Yaw(), 0.0f);
}

TEST_F(MicroscopeControllerTest, ANotRotatableModelFacesForwardAndTakesNoDrag) {
    ui.PressAt(beside);
    ui.MoveTo(beside + glm::vec2(60, 0));
    ASSERT_NE(Yaw(), 0.0f);

    microscope->UpdateRotatable(false);
    EXPECT_FALSE(microscope->IsRotating());
    EXPECT_EQ(microscope->lastTouchPosition, glm::vec3(0));
    EXPECT_EQ(microscope->node().transform().localRotation(), glm::quat(1, 0, 0, 0));
    // The pointer is still down here, so this move continues the old drag; a fresh press follows,
    // and the count stays at the one step made before.
    ui.MoveTo(beside + glm::vec2(120, 0));
    ui.ReleaseAt(beside);
    ui.PressAt(beside);
    ui.MoveTo(beside + glm::vec2(120, 0));
    EXPECT_FLOAT_EQ(Yaw(), 0.0f);
    EXPECT_EQ(rotatingSteps, 1);
}

TEST_F(MicroscopeControllerTest, TouchesWhileSomethingLiesOverTheBenchAreIgnored) {
    auto* shell = Node::Create("Bench")->AddComponent<BaseLaboratoryController>();
    shell->loadingDialog = Node::Create("LoadingDialog");
    microscope->laboratoryController = shell;
    loop.Step();
    shell->ShowLoading();
    ui.PressAt(beside);
    ui.MoveTo(beside + glm::vec2(100, 0));
    EXPECT_FALSE(microscope->IsRotating());

    shell->HideLoading();
    // The press made under the overlay did not count, so a new one is needed after it goes.
    ui.ReleaseAt(beside);
    ui.PressAt(beside);
    ui.MoveTo(beside + glm::vec2(100, 0));
    EXPECT_EQ(rotatingSteps, 1);
}

}  // namespace
}  // namespace ktplox
