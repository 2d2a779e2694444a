/*
 * Draws small 3-D scenes together with UI canvases and reads single pixels back to check which
 * layer ends up on top. The fixture sets a white ambient light, so a box shows its mesh colour
 * without a light node, and places the main camera at z = -5. A test builds its nodes, calls Draw
 * or steps the loop, then maps world points to screen pixels through that camera. Pixels come from
 * the latest drawn frame, so a changed scene must be drawn again before it is checked.
 */
#include <memory>

#include <gtest/gtest.h>

#include "RenderScene.h"
#include "engine/scene3d/Animator.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/Light.h"
#include "engine/scene3d/MeshRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RawImage.h"

namespace engine::rendertest {
namespace {

using scene3d::Mesh;

// The frame with cameras under the canvases: a lit room with a box, the 2-D UI on top.
class SceneFrameTest : public RenderScene {
protected:
    SceneFrameTest() {
        scene3d::Light::SetAmbientLight(Color::White());
        Node* node = Node::Create("Main Camera");
        node->SetTag("MainCamera");
        node->transform().SetPosition({0, 0, -5});
        camera = node->AddComponent<scene3d::Camera>();
    }
    // The ambient light is static and outlives the fixture, so the default is put back for the
    // next test in the process.
    ~SceneFrameTest() override { scene3d::Light::SetAmbientLight(scene3d::Light::DEFAULT_AMBIENT_LIGHT); }

    Node& AddBox(const char* name, glm::vec3 position, Color color) {
        auto mesh = std::make_shared<Mesh>();
        mesh->Add(Mesh::Primitive::Box, glm::mat4(1.0f), color);
        Node* node = Node::Create(name);
        node->transform().SetPosition(position);
        node->AddComponent<scene3d::MeshRenderer>()->SetMesh(mesh);
        return *node;
    }

    // The point must lie in front of the main camera and inside the frame; the casts drop the
    // fraction to get a whole pixel.
    Color32 PixelOver(glm::vec3 world) const {
        glm::vec3 screen = camera->WorldToScreenPoint(world);
        return PixelAt(static_cast<int>(screen.x), static_cast<int>(screen.y));
    }

    scene3d::Camera* camera = nullptr;
};

TEST_F(SceneFrameTest, CamerasDrawUnderTheScreenCanvases) {
    AddBox("Box", {0, 0, 0}, {0, 0, 1, 1});
    AddImage("Badge", 0, 0, 40, 40, RED);
    Draw();
    EXPECT_EQ(PixelOver({0, 0, 0}), BLUE);
    EXPECT_EQ(PixelAt(10, 10), RED);
    EXPECT_EQ(PixelAt(WIDTH - 1, HEIGHT - 1), BLACK);
}

TEST_F(SceneFrameTest, AnUnchangedSceneIsNotDrawnAgainAndAMovedOneIs) {
    Node& box = AddBox("Box", {0, 0, 0}, {0, 0, 1, 1});
    Draw();
    auto drawn = renderer->DrawCount();
    Draw();
    EXPECT_EQ(renderer->DrawCount(), drawn);
    // At x = 3 the unit box spans 2.5 to 3.5, so the origin shows the background.
    box.transform().SetPosition({3, 0, 0});
    Draw();
    EXPECT_EQ(renderer->DrawCount(), drawn + 1);
    EXPECT_EQ(PixelOver({0, 0, 0}), BLACK);
}

TEST_F(SceneFrameTest, AWorldSpaceCanvasIsDrawnInTheSceneNotOverIt) {
    Node* card = Node::Create("Card");
    auto* canvas = card->AddComponent<ui::Canvas>();
    canvas->renderMode = ui::Canvas::RenderMode::WorldSpace;
    ui::RectTransform::Of(*card).sizeDelta = {100, 100};
    // 100 canvas units x 0.01 make a card one world unit wide; centred on (-1, 0.5) it spans x
    // -1.5 to -0.5, and the label covers -1 to -0.5.
    card->transform().SetLocalScale({0.01f, 0.01f, 0.01f});
    card->transform().SetPosition({-1, 0.5f, 0});
    Node* label = Node::Create("Label", card);
    ui::RectTransform::Of(*label).sizeDelta = {50, 100};
    ui::RectTransform::Of(*label).anchoredPosition = {25, 0};  // the card's right half
    label->AddComponent<ui::Image>()->color = {0, 1, 0, 1};
    AddBox("Behind", {-1, 0.5f, 2}, {1, 1, 1, 1}).transform().SetLocalScale({3, 3, 1});
    Draw();
    EXPECT_EQ(PixelOver({-0.75f, 0.5f, 0}), GREEN);
    EXPECT_EQ(PixelOver({-1.25f, 0.5f, 0}), WHITE) << "the card's empty half shows the scene behind";
    // Canvas units taken as pixels would put the green half at x 50 to 100, with this pixel in its
    // middle.
    EXPECT_EQ(PixelAt(75, 50), BLACK) << "not drawn at its plane's coordinates on the screen";
}

TEST_F(SceneFrameTest, ARenderTextureShowsInARawImageInTheSameFrame) {
    AddBox("Slide", {20, 0, 0}, {1, 0, 0, 1});
    auto target = std::make_shared<RenderTexture>(32, 32);
    Node* eyepiece = Node::Create("Eyepiece");
    eyepiece->transform().SetPosition({20, 0, -2});
    auto* eyepieceCamera = eyepiece->AddComponent<scene3d::Camera>();
    eyepieceCamera->SetTargetTexture(target);
    eyepieceCamera->SetDepth(5);  // after the main camera by depth, still before the frame's cameras
    auto& view = AddImage("View", 100, 100, 50, 50, WHITE);
    ui::RawImage* raw = view.node().AddComponent<ui::RawImage>();
    Destroy(&view);
    // The aliasing constructor points at the surface but shares ownership of the whole render
    // texture, so the surface cannot outlive its owner.
    raw->texture = std::shared_ptr<Texture2D>(target, &target->Surface());
    Draw();
    EXPECT_EQ(PixelAt(125, 125), RED);
}

TEST_F(SceneFrameTest, AScreenSpaceCameraCanvasIsDrawnOverItsCamerasViewport) {
    // Screen y counts from the bottom, so this is the upper half of the frame.
    camera->SetPixelRect({0, HEIGHT / 2.0f, WIDTH, HEIGHT / 2.0f});
    Node* panel = Node::Create("Panel");
    auto* canvas = panel->AddComponent<ui::Canvas>();
    canvas->renderMode = ui::Canvas::RenderMode::ScreenSpaceCamera;
    canvas->worldCamera = camera;
    Node* corner = Node::Create("Corner", panel);
    auto& rect = ui::RectTransform::Of(*corner);
    // With anchors and pivot all at zero, the 20 x 20 square grows up and right from the canvas's
    // lower-left corner.
    rect.anchorMin = rect.anchorMax = rect.pivot = {0.0f, 0.0f};
    rect.sizeDelta = {20, 20};
    corner->AddComponent<ui::Image>()->color = {0, 1, 0, 1};
    Draw();
    EXPECT_EQ(PixelAt(10, HEIGHT / 2 + 10), GREEN) << "the viewport's lower-left corner";
    EXPECT_EQ(PixelAt(10, 10), BLACK);
}

// A figure whose arm swings while walking; the swing shows in the frame.
TEST_F(SceneFrameTest, AnAnimatedFigureMovesInTheFrame) {
    Node* figure = Node::Create("Figure");
    Node& arm = AddBox("Arm", {0, 0, 0}, {1, 1, 0, 1});
    arm.SetParent(figure);
    auto* animator = figure->AddComponent<scene3d::Animator>();
    animator->AddState("Idle", {});
    // The position is computed from the state's time, not added up per frame, so it does not
    // depend on the number of steps.
    animator->AddState("Walk", [](Node& node, float time) {
        node.Find("Arm")->transform().SetLocalPosition({time * 5.0f, 0, 0});
    });
    animator->AddTransition("Idle", "Walk", {{"IsWalking", scene3d::Animator::Condition::Mode::If}});
    Draw();
    EXPECT_EQ(PixelOver({0, 0, 0}), (Color32{255, 255, 0, 255}));
    animator->SetBool("IsWalking", true);
    // Three steps of 0.1 s bring the arm to about 0.3 x 5 = 1.5, spanning x 1 to 2 and leaving the
    // origin empty.
    loop.Step(3, 0.1);
    EXPECT_EQ(PixelOver({0, 0, 0}), BLACK);
    EXPECT_EQ(PixelOver({1.5f, 0, 0}), (Color32{255, 255, 0, 255}));
}

}  // namespace
}  // namespace engine::rendertest
