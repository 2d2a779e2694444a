/*
 * Places canvases in the world or in front of a camera and checks their rects and which controls a
 * tap finds. A tap starts as a world point, is projected to a pixel by the main camera and is then
 * given to the raycaster or to the press and release helpers, which have to find the way back onto
 * the canvas plane. Layout is settled by loop.Step(), so nodes are added before it and queried
 * after it. Clicked buttons add their names to one list, which shows both which were hit and in
 * what order.
 */
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ControlParts.h"
#include "engine/core/Screen.h"
#include "engine/core/testing/Loop.h"
#include "engine/scene3d/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/RectTransform.h"
#include "support/UiTestCanvas.h"

namespace engine::uitest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class CanvasRenderModeTest : public ::testing::Test {
public:
    CanvasRenderModeTest() {
        Screen::SetSize(1080, 1920);
        Node* node = Node::Create("Main Camera");
        node->SetTag("MainCamera");
        node->transform().SetPosition({0, 0, -10});
        camera = node->AddComponent<scene3d::Camera>();
    }
    ~CanvasRenderModeTest() override { Screen::SetSize(savedScreen.x, savedScreen.y); }

    // A card of 200 x 100 canvas units, a hundredth of a world unit each, centred at centre.
    ui::Canvas& AddCard(const std::string& name, glm::vec3 centre) {
        Node* node = Node::Create(name);
        auto* canvas = node->AddComponent<ui::Canvas>();
        canvas->renderMode = ui::Canvas::RenderMode::WorldSpace;
        // Together with the scale below, 200 x 100 units become a card 2 x 1 world units large.
        ui::RectTransform::Of(*node).sizeDelta = {200, 100};
        node->transform().SetLocalScale({0.01f, 0.01f, 0.01f});
        node->transform().SetPosition(centre);
        return *canvas;
    }

    ui::Button& AddButton(Node& parent, const std::string& name, glm::vec2 size, glm::vec2 position) {
        auto& button = AddControl<ui::Button>(ui, name, size, position, &parent);
        // The name is captured by copy, since the listener outlives this call and the parameter is
        // a reference.
        button.onClick.AddListener([this, name] { clicked.push_back(name); });
        return button;
    }

    glm::vec2 ScreenOf(glm::vec3 world) const { return glm::vec2(camera->WorldToScreenPoint(world)); }

    glm::ivec2 savedScreen{Screen::Width(), Screen::Height()};
    testing::Loop loop;
    // The member shares its name with the namespace. Before :: the namespace is meant, elsewhere
    // in the fixture and its tests the member.
    testing::UiTestCanvas ui;
    scene3d::Camera* camera = nullptr;
    std::vector<std::string> clicked;
};

TEST_F(CanvasRenderModeTest, AWorldSpaceCanvasKeepsItsOwnSizeAndMeasuresInItsPlane) {
    ui::Canvas& card = AddCard("Card", {0, 0, 0});
    Node& label = ui.AddNode("Label", {50, 20}, {25, 10}, &card.node());
    loop.Step();
    // The rect is measured from the card's centre, while pixelRect starts at its lower left
    // corner.
    EXPECT_EQ(ui::RectTransform::Of(card.node()).rect(), (Rect{-100, -50, 200, 100}));
    EXPECT_EQ(card.pixelRect(), (Rect{0, 0, 200, 100}));
    // The label's centre is 25, 10 from the card's centre at 100, 50, so at 125, 60. Less half its
    // size of 50 x 20, its corner is at 100, 50.
    EXPECT_EQ(ui::RectTransform::Of(label).ScreenRect(), (Rect{100, 50, 50, 20})) << "from the card's lower left";
}

TEST_F(CanvasRenderModeTest, ATapReachesAButtonOnAWorldSpaceCanvasThroughTheCamera) {
    ui::Canvas& card = AddCard("Card", {2, 1, 0});
    // The card covers x 1 to 3 in the world, so this button covers 1 to 2 and the next one 2 to 3.
    AddButton(card.node(), "Left", {100, 100}, {-50, 0});
    AddButton(card.node(), "Right", {100, 100}, {50, 0});
    loop.Step();
    glm::vec2 right = ScreenOf({2.5f, 1, 0});
    ui.PressAt(right);
    ui.ReleaseAt(right);
    glm::vec2 left = ScreenOf({1.5f, 1.2f, 0});
    ui.PressAt(left);
    ui.ReleaseAt(left);
    // At x = 3.2 the tap is past the card's edge at 3, so it must add nothing to the list.
    glm::vec2 beside = ScreenOf({3.2f, 1, 0});
    ui.PressAt(beside);
    ui.ReleaseAt(beside);
    EXPECT_THAT(clicked, ElementsAre("Right", "Left"));
}

TEST_F(CanvasRenderModeTest, TheCardTurnsWithItsNode) {
    ui::Canvas& card = AddCard("Card", {0, 0, 0});
    AddButton(card.node(), "Left", {100, 100}, {-50, 0});
    card.node().transform().SetEulerAngles({0, 0, 180});  // upside down: its left half is on the right
    loop.Step();
    // The half turn carries the button from x = -0.5 to 0.5. The card's other half has no control,
    // so the mirrored point finds nothing.
    auto hits = ui::GraphicRaycaster::RaycastAll(ScreenOf({0.5f, 0, 0}));
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits.front()->node().name(), "Left");
    EXPECT_THAT(ui::GraphicRaycaster::RaycastAll(ScreenOf({-0.5f, 0, 0})), IsEmpty());
}

TEST_F(CanvasRenderModeTest, ScreenSpaceCanvasesLieOverWorldSpaceOnesAndNearerCardsOverFarther) {
    // Both cards are centred on the view axis, so one pixel goes through both buttons. The farther
    // is created first, so the order of hits can't come from creation order alone.
    ui::Canvas& far = AddCard("Far", {0, 0, 5});
    ui::Canvas& near = AddCard("Near", {0, 0, 0});
    AddButton(far.node(), "FarButton", {200, 100}, {0, 0});
    AddButton(near.node(), "NearButton", {200, 100}, {0, 0});
    loop.Step();
    glm::vec2 centre = ScreenOf({0, 0, 0});
    auto hits = ui::GraphicRaycaster::RaycastAll(centre);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0]->node().name(), "NearButton");
    EXPECT_EQ(hits[1]->node().name(), "FarButton");

    // Positions on the overlay count from the middle of the 1080 x 1920 screen, so subtracting
    // 540, 960 turns the pixel into such an offset.
    AddButton(ui.canvas(), "Overlay", {50, 50}, centre - glm::vec2(540, 960));
    loop.Step();
    hits = ui::GraphicRaycaster::RaycastAll(centre);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0]->node().name(), "Overlay");
}

TEST_F(CanvasRenderModeTest, AWorldSpaceCanvasIsMissedOutsideItsCamerasViewport) {
    ui::Canvas& card = AddCard("Card", {0, 0, 0});
    AddButton(card.node(), "Button", {200, 100}, {0, 0});
    auto* eyepiece = Node::Create("Eyepiece")->AddComponent<scene3d::Camera>();
    eyepiece->node().transform().SetPosition({0, 0, -10});
    // This camera shows the card in the right half of the screen, centred at pixel 810, 960.
    eyepiece->SetPixelRect({540, 0, 540, 1920});
    // Naming a camera makes taps go through it. The other cards name none and are reached through
    // the main camera.
    card.worldCamera = eyepiece;
    loop.Step();
    EXPECT_THAT(ui::GraphicRaycaster::RaycastAll({300, 960}), IsEmpty());
    EXPECT_EQ(ui::GraphicRaycaster::RaycastAll({810, 960}).size(), 1u) << "the eyepiece's centre";
}

TEST_F(CanvasRenderModeTest, AScreenSpaceCameraCanvasCoversItsCamerasViewport) {
    Node* node = Node::Create("Panel");
    auto* canvas = node->AddComponent<ui::Canvas>();
    canvas->renderMode = ui::Canvas::RenderMode::ScreenSpaceCamera;
    canvas->worldCamera = camera;
    // The upper half of the screen: y runs from 960 to 1920.
    camera->SetPixelRect({0, 960, 1080, 960});
    Node& top = ui.AddNode("Top", {100, 100}, {0, 0}, node);
    // Both anchors at one point keep the node's size fixed. They sit at pixel 540, 1920, the
    // middle of the viewport's top edge, so a 100 x 100 node centred there starts at 490, 1870.
    ui::RectTransform::Of(top).anchorMin = ui::RectTransform::Of(top).anchorMax = {0.5f, 1.0f};
    loop.Step();
    EXPECT_EQ(ui::RectTransform::Of(*node).ScreenRect(), (Rect{0, 960, 1080, 960}));
    EXPECT_EQ(ui::RectTransform::Of(top).ScreenRect(), (Rect{490, 1870, 100, 100}));
    canvas->worldCamera = nullptr;
    // There is no loop.Step() in between: the rect has to follow the change of camera at once.
    EXPECT_EQ(ui::RectTransform::Of(*node).ScreenRect(), (Rect{0, 0, 1080, 1920})) << "without a camera, an overlay";
}

}  // namespace
}  // namespace engine::uitest
