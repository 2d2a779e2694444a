/*
 * Exercises the microscope's part controllers one at a time on small hand-built node trees,
 * without the full bench. The tests call a controller directly and then read back both its own
 * state and what it did to the nodes: rotation, text, cameras, arrow positions, sprites. Two tests
 * also compare the log captured by the base fixture. The nosepiece and platform fixtures run one
 * frame before the test body, so the starting state is in place by then.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "app/laboratory/KnobOperationController.h"
#include "app/laboratory/NosepieceOperationController.h"
#include "app/laboratory/PlatformOperationController.h"
#include "app/laboratory/ScaleStateController.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "laboratory/LaboratoryUiFixture.h"

namespace ktplox {
namespace {

using engine::LogKind;
using engine::Node;
using engine::ui::RectTransform;
using ::testing::Contains;
using ::testing::ElementsAre;

class KnobOperationControllerTest : public testing::LaboratoryUiFixture {
protected:
    KnobOperationControllerTest() {
        Node& knob = ui.AddNode("FocusKnob", {300, 300});
        dial = knob.AddComponent<KnobOperationController>();
        dial->knobScaleImage = &ui.AddNode("Scale", {280, 280}, {0, 0}, &knob);
        dial->scaleText = ui.AddNode("Num", {100, 40}, {0, -180}, &knob).AddComponent<engine::ui::Text>();
    }

    // The graduation is turned about the screen's normal by the angle.
    void ExpectGraduationAt(float degrees) const {
        // Comparing the turned x axis with (cos, sin) avoids comparing raw angles, where -315 and
        // 45 degrees are the same rotation.
        glm::vec3 turned = dial->knobScaleImage->transform().localRotation() * glm::vec3(1, 0, 0);
        EXPECT_NEAR(turned.x, std::cos(glm::radians(degrees)), 1e-5f);
        EXPECT_NEAR(turned.y, std::sin(glm::radians(degrees)), 1e-5f);
    }

    KnobOperationController* dial = nullptr;
};

TEST_F(KnobOperationControllerTest, StaysWithinItsTravelAndShowsTheAngleRoundedDown) {
    struct Case {
        float target;
        float angle;
        const char* shown;
        bool clockwise;
        bool counterClockwise;
    };
    // Travel runs from -315 to 0. A target of 10 stops at 0, where only clockwise remains, and
    // -400 stops at -315, where only counter-clockwise does. The half degree shows floor at work:
    // -157.5 becomes -158, while cutting off the fraction would give -157.
    const Case cases[] = {
        {10, 0, "0", true, false},
        {-400, -315, "-315", false, true},
        {-80, -80, "-80", true, true},
        {-157.5f, -157.5f, "-158", true, true},
    };
    EXPECT_EQ(dial->CurrentAngle(), -80.0f);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        dial->RotateTo(c.target);
        EXPECT_EQ(dial->CurrentAngle(), c.angle);
        EXPECT_EQ(dial->scaleText->text(), c.shown);
        ExpectGraduationAt(c.angle);
        EXPECT_EQ(dial->ClockwiseEnable(), c.clockwise);
        EXPECT_EQ(dial->CouterClockwiseEnable(), c.counterClockwise);
    }
}

TEST_F(KnobOperationControllerTest, TurnsByStepsConvertsSliderValuesAndResets) {
    dial->ResetController(true);
    // The slider value is the share of the travel used: -80 / -315 = 0.254, and the other way 0.5
    // * -315 = -157.5.
    EXPECT_NEAR(dial->SliderValue(), 0.254f, 1e-3f);
    EXPECT_EQ(KnobOperationController::GetAngleForSliderValue(0.5f), -157.5f);
    dial->Rotate(-30);
    // -80 - 30 - 300 would be -410, so the angle stops at -315 and the slider value is exactly 1.
    dial->Rotate(-300);
    EXPECT_EQ(dial->CurrentAngle(), -315.0f);
    EXPECT_EQ(dial->SliderValue(), 1.0f);

    dial->ResetController(false);
    EXPECT_EQ(dial->CurrentAngle(), -315.0f);
    dial->ResetController(true);
    EXPECT_EQ(dial->CurrentAngle(), -80.0f);
    EXPECT_EQ(dial->scaleText->text(), "-80");
    EXPECT_THAT(LoggedOf(LogKind::Log), Contains("Reset Knob"));
}

TEST_F(KnobOperationControllerTest, WithoutGraduationOrTextOnlyTheAngleChanges) {
    auto* bare = ui.AddNode("LightKnob", {100, 100}).AddComponent<KnobOperationController>();
    // Neither knobScaleImage nor scaleText is assigned here; the target lies inside the travel, so
    // it must be taken unchanged.
    bare->RotateTo(-200);
    EXPECT_EQ(bare->CurrentAngle(), -200.0f);
}

class NosepieceOperationControllerTest : public testing::LaboratoryUiFixture {
protected:
    NosepieceOperationControllerTest() {
        Node* nosepiece = Node::Create("Nosepiece");
        controller = nosepiece->AddComponent<NosepieceOperationController>();
        // ExpectOnly identifies an objective by its index in cameras, so the list must keep the
        // order 4, 10, 40, 100.
        for (const char* name : {"Camera4", "Camera10", "Camera40", "Camera100"}) {
            cameras.push_back(Node::Create(name, nosepiece)->AddComponent<engine::scene3d::Camera>());
        }
        controller->cameraFor4 = cameras[0];
        controller->cameraFor10 = cameras[1];
        controller->cameraFor40 = cameras[2];
        controller->cameraFor100 = cameras[3];
        loop.Step();
    }

    void ExpectOnly(std::size_t selected) const {
        for (std::size_t i = 0; i < cameras.size(); ++i) {
            EXPECT_EQ(cameras[i]->enabled(), i == selected) << i;
            EXPECT_EQ(cameras[i]->node().activeSelf(), i == selected) << i;
        }
    }

    NosepieceOperationController* controller = nullptr;
    std::vector<engine::scene3d::Camera*> cameras;
};

TEST_F(NosepieceOperationControllerTest, StartsOnTheFirstObjectiveAndWrapsRoundTheFour) {
    EXPECT_EQ(NosepieceOperationController::FirstScaleTimes(), 80);
    EXPECT_EQ(NosepieceOperationController::HighScaleTimes(), 200);
    ExpectOnly(0);
    EXPECT_EQ(controller->CurrentScaleTimes(), 80);

    // Passing false steps backwards, so from index 0 it wraps to 3; the true after it wraps from 3
    // to 0.
    controller->SwitchNosepiece(false);
    ExpectOnly(3);
    // The total is 20 times the number in the camera's name: 4 gives 80, 10 gives 200 and 100
    // gives 2000.
    EXPECT_EQ(controller->CurrentScaleTimes(), 2000);
    controller->SwitchNosepiece(true);
    ExpectOnly(0);
    controller->SwitchNosepiece(true);
    ExpectOnly(1);
    EXPECT_EQ(controller->CurrentScaleTimes(), 200);

    controller->ResetNosepiece();
    ExpectOnly(0);
    // The first line was logged before the test made any call, and a reset writes its own line
    // followed by that of the switch back to 80.
    EXPECT_THAT(LoggedOf(LogKind::Log),
                ElementsAre("switch nosepiece scale times: 80", "switch nosepiece scale times: 2000",
                            "switch nosepiece scale times: 80", "switch nosepiece scale times: 200",
                            "Reset Nosepiece", "switch nosepiece scale times: 80"));
}

// The stage indicator's tracks: 216 wide and 110 high, so each arrow
// travels 100 either side of its track's middle across 200 and 100.
class PlatformOperationControllerTest : public testing::LaboratoryUiFixture {
protected:
    PlatformOperationControllerTest() {
        Node& indicator = ui.AddNode("Platform", {300, 300});
        controller = indicator.AddComponent<PlatformOperationController>();
        Node& horizontal = ui.AddNode("Horizontal", {216, 30}, {0, -130}, &indicator);
        horizontalArrow = &RectTransform::Of(ui.AddNode("Arrow", {16, 16}, {0, 3}, &horizontal));
        // Anchored to the left edge of its track, the arrow's x counts from there, so the middle
        // of 216 is 108.
        horizontalArrow->anchorMin = horizontalArrow->anchorMax = {0.0f, 0.5f};
        Node& vertical = ui.AddNode("Vertical", {30, 110}, {130, 0}, &indicator);
        verticalArrow = &RectTransform::Of(ui.AddNode("Arrow", {16, 16}, {4, 0}, &vertical));
        // Anchored to the top edge, y runs downwards from 0, so the middle of 110 is -55.
        verticalArrow->anchorMin = verticalArrow->anchorMax = {0.5f, 1.0f};
        loop.Step();
    }

    PlatformOperationController* controller = nullptr;
    RectTransform* horizontalArrow = nullptr;
    RectTransform* verticalArrow = nullptr;
};

TEST_F(PlatformOperationControllerTest, PlacesTheArrowsOnTheirMeasuredTracks) {
    struct Case {
        glm::vec2 offset;
        glm::vec2 arrows;  // anchored x of the horizontal arrow, y of the vertical one
    };
    // The arrows are at 108 + 100 * x and -55 + 50 * y, so offset (1, -1) gives 208 and -105. The
    // 3 and 4 checked beside them are the cross-axis positions, which a move must leave alone.
    const Case cases[] = {
        {{0, 0}, {108, -55}},
        {{1, -1}, {208, -105}},
        {{-1, 1}, {8, -5}},
    };
    EXPECT_EQ(horizontalArrow->anchoredPosition, glm::vec2(108, 3)) << "centred at start";
    EXPECT_EQ(verticalArrow->anchoredPosition, glm::vec2(4, -55));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset.x);
        controller->MoveEyepiece(c.offset.x, c.offset.y);
        EXPECT_EQ(horizontalArrow->anchoredPosition, glm::vec2(c.arrows.x, 3));
        EXPECT_EQ(verticalArrow->anchoredPosition, glm::vec2(4, c.arrows.y));
    }
    controller->ResetEyepiece();
    EXPECT_EQ(horizontalArrow->anchoredPosition.x, 108);
}

class ScaleStateControllerTest : public testing::LaboratoryUiFixture {};

TEST_F(ScaleStateControllerTest, ShowsItsSelectedLookOnlyWithAnImage) {
    auto select = Picture();
    auto unselect = Picture();
    Node& button = ui.AddNode("Scale10X", {200, 100});
    auto* image = button.AddComponent<engine::ui::Image>();
    Node& mark = ui.AddNode("SelectedTag", {20, 20}, {0, 0}, &button);
    auto* look = button.AddComponent<ScaleStateController>();
    look->selectSprite = select;
    look->unselectSprite = unselect;

    look->SetScaleSelecte(true);
    EXPECT_EQ(image->sprite, select);
    EXPECT_TRUE(mark.activeSelf());
    look->SetScaleSelecte(false);
    EXPECT_EQ(image->sprite, unselect);
    EXPECT_FALSE(mark.activeSelf());

    Node& bare = ui.AddNode("Scale40X", {200, 100});
    Node& bareMark = ui.AddNode("SelectedTag", {20, 20}, {0, 0}, &bare);
    // The same call hid the mark above; with no Image on the node it leaves the mark showing.
    bare.AddComponent<ScaleStateController>()->SetScaleSelecte(false);
    EXPECT_TRUE(bareMark.activeSelf());
}

}  // namespace
}  // namespace ktplox
