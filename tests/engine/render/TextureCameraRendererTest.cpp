/*
 * Builds a small scene that draws into a texture and checks both the pixels and how many draws
 * were spent on them. The fixture sets up camera, sprite, mask and light, and the tests change one
 * input at a time and compare DrawCount, the target's ContentVersion or the effect's run count
 * before and after. The first test registers the renderer with Application, so that loop.Step()
 * draws; the others call RenderFrame directly. The last test needs no scene and checks the pool of
 * temporary textures behind Graphics.
 */
#include <memory>

#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/core/testing/Loop.h"
#include "engine/render/EyepieceRasterizer.h"
#include "engine/render/Graphics.h"
#include "engine/render/TextureCameraRenderer.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/Light.h"
#include "engine/scene3d/PostProcessEffect.h"
#include "engine/scene3d/SpriteMask.h"
#include "engine/scene3d/SpriteRenderer.h"

namespace engine::rendertest {
namespace {

using scene3d::Camera;

// An odd side gives the target one exact middle pixel: 65 / 2 is 32, with 32 pixels on either
// side.
constexpr int SIDE = 65;

// One flat colour makes the expected pixel independent of where the renderer samples, even when a
// 1024-wide texture shrinks to a 65-wide target.
std::shared_ptr<Texture2D> Plain(int side, Color32 color) {
    auto texture = std::make_shared<Texture2D>(side, side);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            texture->SetPixel(x, y, color);
        }
    }
    return texture;
}

// Inverts the picture's red, counting its runs.
class InvertRed : public scene3d::PostProcessEffect {
public:
    void OnRenderImage(const Texture2D& source, Texture2D& destination) override {
        ++runs;
        auto from = source.Pixels();
        auto into = destination.Pixels();
        // One index walks both buffers, so the destination must hold at least as many bytes as the
        // source.
        for (std::size_t n = 0; n < from.size(); ++n) {
            // Every fourth byte, starting at 0, is a pixel's red. The subtraction is done in int
            // and cast back: 200 becomes 55.
            into[n] = n % 4 == 0 ? static_cast<std::uint8_t>(255 - from[n]) : from[n];
        }
    }
    // The renderer can't see inside an effect, so this number has to change whenever the effect's
    // output would.
    std::uint64_t SettingsVersion() const override { return settings; }

    int runs = 0;
    std::uint64_t settings = 0;
};

// An eyepiece rig: camera, masked sprite, circle mask and light under one parent.
class TextureCameraRendererTest : public ::testing::Test {
public:
    TextureCameraRendererTest() {
        Node* rig = Node::Create("Rig");
        // Children are placed relative to the rig, so moving it to x = 100 checks that drawing
        // uses world placement and not local coordinates.
        rig->transform().SetPosition({100, 0, 0});
        Node* cameraNode = Node::Create("Camera", rig);
        cameraNode->transform().SetLocalPosition({0, 0, -10});
        camera = cameraNode->AddComponent<Camera>();
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(2.5f);
        camera->SetTargetTexture(target);
        sprite = Node::Create("Slice", rig)->AddComponent<scene3d::SpriteRenderer>();
        sprite->SetSprite(Sprite::Create(Plain(1024, {200, 100, 50, 255})));
        sprite->SetMaskInteraction(scene3d::SpriteRenderer::MaskInteraction::VisibleInsideMask);
        Node* mask = Node::Create("Mask", rig);
        mask->AddComponent<scene3d::SpriteMask>()->SetSprite(Sprite::Create(Plain(100, {255, 255, 255, 255})));
        mask->transform().SetLocalScale({5, 5, 5});
        light = Node::Create("Light", rig)->AddComponent<scene3d::Light>();
        light->SetIntensity(2.0f);
    }

    ~TextureCameraRendererTest() override {
        // Application holds a plain pointer to the renderer member, so it has to let go before the
        // members are destroyed. The destructor's body runs ahead of that.
        Application::SetTextureRenderer(nullptr);
        render::Graphics::ClearTemporaries();
    }

    Color32 Centre() const { return target->Surface().GetPixel(SIDE / 2, SIDE / 2); }

    // Declared first, so the loop exists before the constructor creates nodes and outlives the
    // other members.
    testing::Loop loop;
    std::shared_ptr<RenderTexture> target = std::make_shared<RenderTexture>(SIDE, SIDE);
    Camera* camera = nullptr;
    scene3d::SpriteRenderer* sprite = nullptr;
    scene3d::Light* light = nullptr;
    render::TextureCameraRenderer renderer;
};

TEST_F(TextureCameraRendererTest, TheRigIsDrawnAfterLateUpdateAndOnlyAgainWhenAnInputChanges) {
    Application::SetTextureRenderer(&renderer);
    loop.Step();
    EXPECT_EQ(Centre(), (Color32{200, 100, 50, 255}));
    EXPECT_EQ(target->Surface().GetPixel(0, 0), (Color32{0, 0, 0, 255})) << "outside the circle";
    std::uint64_t version = target->Surface().ContentVersion();
    // Two frames without a change must leave both the draw count and the texture's version as the
    // first frame left them.
    loop.Step();
    loop.Step();
    EXPECT_EQ(renderer.DrawCount(), 1u);
    EXPECT_EQ(target->Surface().ContentVersion(), version);

    // Half the intensity halves the colour: 200, 100, 50 at 2.0 becomes 100, 50, 25 at 1.0.
    light->SetIntensity(1.0f);
    loop.Step();
    EXPECT_EQ(renderer.DrawCount(), 2u);
    EXPECT_EQ(Centre(), (Color32{100, 50, 25, 255}));
    EXPECT_NE(target->Surface().ContentVersion(), version);

    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    // A plain pointer that doesn't keep the texture alive. The entry that paints through it
    // therefore has to come before the one that replaces the sprite.
    Texture2D* spriteTexture = sprite->sprite()->Texture().get();
    for (const Change& change : std::initializer_list<Change>{
             {"sprite place", [&] { sprite->node().transform().SetLocalPosition({0.5f, 0, 0}); }},
             {"orthographic size", [&] { camera->SetOrthographicSize(1.0f); }},
             {"mask scale", [&] { sprite->node().parent()->Find("Mask")->transform().SetLocalScale({2, 2, 2}); }},
             {"sprite texture", [&] { spriteTexture->SetPixel(0, 0, {1, 2, 3, 255}); }},
             {"sprite", [&] { sprite->SetSprite(Sprite::Create(Plain(1024, {9, 9, 9, 255}))); }}}) {
        // The changes pile up from entry to entry, so each is measured against the count just
        // before it.
        std::uint64_t before = renderer.DrawCount();
        change.apply();
        loop.Step();
        EXPECT_EQ(renderer.DrawCount(), before + 1) << change.what;
    }
}

TEST_F(TextureCameraRendererTest, EffectsRunOnEachDrawAndTheirSettingsCountAsInputs) {
    auto* effect = camera->node().AddComponent<InvertRed>();
    renderer.RenderFrame();
    EXPECT_EQ(Centre(), (Color32{55, 100, 50, 255}));
    // Nothing changed since the last call, so neither a draw nor an effect run is expected.
    renderer.RenderFrame();
    EXPECT_EQ(effect->runs, 1);
    // The new number alone has to cause a redraw, as no pixel, node or component setting of the
    // rig differs.
    effect->settings = 1;
    renderer.RenderFrame();
    EXPECT_EQ(effect->runs, 2);
}

TEST_F(TextureCameraRendererTest, AnyOtherCameraIsDrawnWhenTheSceneChanged) {
    // Without its mask the rig is no eyepiece.
    sprite->node().parent()->Find("Mask")->SetParent(nullptr);
    renderer.RenderFrame();
    renderer.RenderFrame();
    EXPECT_EQ(renderer.DrawCount(), 1u);
    light->SetIntensity(1.0f);
    renderer.RenderFrame();
    EXPECT_EQ(renderer.DrawCount(), 2u);
}

TEST(GraphicsTest, TemporariesAreLentAgainBySize) {
    auto first = render::Graphics::GetTemporary(8, 4);
    // Kept just to compare identities once the texture has been handed back.
    Texture2D* address = first.get();
    render::Graphics::ReleaseTemporary(std::move(first));
    // Swapped sides hold the same 32 pixels, so a pool that matched by area instead of by width
    // and height would fail here.
    EXPECT_EQ(render::Graphics::GetTemporary(4, 8)->Width(), 4) << "another size, another texture";
    auto again = render::Graphics::GetTemporary(8, 4);
    EXPECT_EQ(again.get(), address);
    // The pool is static and would otherwise carry its textures over into later tests.
    render::Graphics::ClearTemporaries();
}

}  // namespace
}  // namespace engine::rendertest
