/*
 * Renders small scenes in software into 64 x 64 textures and compares single pixels with colours
 * worked out by hand. The base fixture makes the screen the same size as the texture, so a
 * camera's WorldToScreenPoint leads straight to a texel through At, which turns the y axis over.
 * Most tests go through Draw, which starts from a marker-coloured frame and a new rasterizer;
 * tests that need a painter, a target texture or several renders keep a rasterizer of their own.
 * The eyepiece fixture adds an orthographic camera, a sprite and a mask whose texels fall one to
 * one on pixels.
 */
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "engine/core/Screen.h"
#include "engine/core/testing/Loop.h"
#include "engine/render/SceneRasterizer.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/Light.h"
#include "engine/scene3d/MeshRenderer.h"
#include "engine/scene3d/PostProcessEffect.h"
#include "engine/scene3d/SpriteMask.h"
#include "engine/scene3d/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine::rendertest {
namespace {

using scene3d::Camera;
using scene3d::Mesh;

constexpr int SIDE = 64;
// An unlikely colour, alpha included, so a pixel the rasterizer left alone can be told from one
// cleared to the background.
constexpr Color32 MARKER{1, 2, 3, 4};

std::shared_ptr<Texture2D> Filled(int width, int height, Color32 color) {
    auto texture = std::make_shared<Texture2D>(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            texture->SetPixel(x, y, color);
        }
    }
    return texture;
}

// The pixel of a texture under a screen point (origin at the bottom left).
Color32 At(const Texture2D& texture, glm::vec2 screen) {
    // Texture rows count from the top and screen y from the bottom, so y is subtracted from the
    // height: in a texture 64 high, screen y 10.5 gives row 53. A y of exactly 0 would give row
    // 64, one past the last.
    return texture.GetPixel(static_cast<int>(std::floor(screen.x)),
                            static_cast<int>(std::floor(static_cast<float>(texture.Height()) - screen.y)));
}

// Allows one step per channel, for products that fall near a half, such as 0.1 x 255 = 25.5, and
// may round either way.
void ExpectNear(Color32 actual, Color32 expected) {
    auto near = [](std::uint8_t a, std::uint8_t b) { return std::abs(int{a} - int{b}) <= 1; };
    EXPECT_TRUE(near(actual.r, expected.r) && near(actual.g, expected.g) && near(actual.b, expected.b) &&
                near(actual.a, expected.a))
        << int{actual.r} << ", " << int{actual.g} << ", " << int{actual.b} << ", " << int{actual.a};
}

// Keeps the screen size and the ambient light, both global, from leaking between tests: the
// constructor sets the size and the destructor restores both.
class SceneRasterizerTest : public ::testing::Test {
public:
    SceneRasterizerTest() { Screen::SetSize(SIDE, SIDE); }
    ~SceneRasterizerTest() override {
        Screen::SetSize(savedScreen.x, savedScreen.y);
        scene3d::Light::SetAmbientLight(scene3d::Light::DEFAULT_AMBIENT_LIGHT);
    }

    // Without a second argument the camera faces the origin, where most of the scenes put their
    // subject.
    Camera& AddCamera(glm::vec3 position, glm::vec3 lookAt = {0, 0, 0}) {
        Node* node = Node::Create("Camera");
        node->transform().SetPosition(position);
        node->transform().LookAt(lookAt);
        return *node->AddComponent<Camera>();
    }

    // The mesh is a unit box around the node's position, so its faces lie 0.5 from the centre
    // until the node is scaled.
    scene3d::MeshRenderer& AddBox(const char* name, glm::vec3 position, Color color) {
        auto mesh = std::make_shared<Mesh>();
        mesh->Add(Mesh::Primitive::Box, glm::mat4(1.0f), color);
        Node* node = Node::Create(name);
        node->transform().SetPosition(position);
        auto* renderer = node->AddComponent<scene3d::MeshRenderer>();
        renderer->SetMesh(mesh);
        return *renderer;
    }

    scene3d::Light& AddLight(glm::vec3 eulerDegrees, float intensity = 1.0f) {
        Node* node = Node::Create("Light");
        node->transform().SetEulerAngles(eulerDegrees);
        auto* light = node->AddComponent<scene3d::Light>();
        light->SetIntensity(intensity);
        return *light;
    }

    // Each call gets a fresh marker frame and a fresh rasterizer, so two pictures of one scene
    // share no state. Just the given camera is rendered.
    std::shared_ptr<Texture2D> Draw(const Camera& camera, int threads = 1) {
        auto frame = Filled(SIDE, SIDE, MARKER);
        render::SceneRasterizer rasterizer(threads);
        rasterizer.Render(camera, *frame);
        return frame;
    }

    // Initialised before the constructor body runs, so it holds the size from before SetSize;
    // moving this read into the body after that call would save 64 x 64 instead.
    glm::ivec2 savedScreen{Screen::Width(), Screen::Height()};
    testing::Loop loop;
};

TEST_F(SceneRasterizerTest, TheLitFaceOfABoxIsBrighterThanItsSide) {
    Camera& camera = AddCamera({2.5f, 1.5f, -4});
    AddBox("Box", {0, 0, 0}, Color::White());
    AddLight({0, 0, 0});  // shining along +Z onto the box's front (-Z) face
    auto frame = Draw(camera);

    // The three points are the centres of the faces the camera sees from the right, above and in
    // front. The light travels along +Z, at right angles to the side and top normals, so it adds
    // nothing there: 0.2 x 255 = 51.
    Color32 front = At(*frame, camera.WorldToScreenPoint({0, 0, -0.5f}));
    Color32 side = At(*frame, camera.WorldToScreenPoint({0.5f, 0, 0}));
    Color32 top = At(*frame, camera.WorldToScreenPoint({0, 0.5f, 0}));
    EXPECT_EQ(front, (Color32{255, 255, 255, 255})) << "ambient plus the full light, clamped";
    EXPECT_EQ(side, (Color32{51, 51, 51, 255})) << "ambient alone";
    EXPECT_EQ(top, side);
    EXPECT_EQ(frame->GetPixel(0, 0), (Color32{0, 0, 0, 255})) << "the background";
}

TEST_F(SceneRasterizerTest, LightIntensityAndColourScaleTheLitColour) {
    Camera& camera = AddCamera({0, 0, -4});
    AddBox("Box", {0, 0, 0}, Color{0.5f, 0.5f, 0.5f, 1});
    auto& light = AddLight({0, 0, 0}, 0.5f);
    light.SetColor({1, 0, 0, 1});
    // The middle of the frame is the front face, which meets the light squarely. In bytes that is
    // 0.35 x 255 = 89.25 for red and 0.1 x 255 = 25.5 for the others.
    Color32 centre = At(*Draw(camera), {SIDE / 2.0f, SIDE / 2.0f});
    // 0.5 x (0.2 + 0.5) red, 0.5 x 0.2 green and blue.
    ExpectNear(centre, {89, 26, 26, 255});
}

TEST_F(SceneRasterizerTest, APointLightFadesWithDistance) {
    Camera& camera = AddCamera({0, 0, -6});
    Node* nodeLight = Node::Create("Bulb");
    nodeLight->transform().SetPosition({0, 0, -2.5f});
    auto* bulb = nodeLight->AddComponent<scene3d::Light>();
    bulb->SetType(scene3d::Light::Type::Point);
    bulb->SetRange(4.0f);
    // With black ambient light the bulb is the only source, so the pixel measures its falloff
    // alone.
    scene3d::Light::SetAmbientLight(Color::Black());
    auto& box = AddBox("Box", {0, 0, 0}, Color::White());
    // Scaling brings the front corners to (±0.25, ±0.25, -0.5), all equally far from the bulb: the
    // root of 4 + 2 x 0.0625 is about 2.03. (1 - 2.03 / 4)^2 is about 0.242, and x 255 gives 62. A
    // wider face would have more distant corners and a darker centre.
    box.node().transform().SetLocalScale({0.5f, 0.5f, 1});
    // Lit per vertex: the front corners are about 2 units away, (1 - 2/4)^2 of the light.
    ExpectNear(At(*Draw(camera), {SIDE / 2.0f, SIDE / 2.0f}), {62, 62, 62, 255});
    // The front face is now 4.5 away, past the range of 4.
    nodeLight->transform().SetPosition({0, 0, -5});
    EXPECT_EQ(At(*Draw(camera), {SIDE / 2.0f, SIDE / 2.0f}), (Color32{0, 0, 0, 255})) << "out of range";
}

// The parameter tells whether the near box is created first; both orders must give the same
// picture.
class DepthOrderTest : public SceneRasterizerTest, public ::testing::WithParamInterface<bool> {};

TEST_P(DepthOrderTest, TheNearerBoxHidesTheFartherWhateverTheOrder) {
    Camera& camera = AddCamera({0, 0, -5});
    scene3d::Light::SetAmbientLight(Color::White());
    if (GetParam()) {
        AddBox("Near", {0, 0, 0}, {1, 0, 0, 1});
        AddBox("Far", {0.5f, 0, 1}, {0, 0, 1, 1});
    } else {
        AddBox("Far", {0.5f, 0, 1}, {0, 0, 1, 1});
        AddBox("Near", {0, 0, 0}, {1, 0, 0, 1});
    }
    auto frame = Draw(camera);
    // Both boxes cover this pixel: the line of sight through x = 0.2 on the near face reaches the
    // far box's front at 0.2 x 5.5 / 4.5 = 0.24, inside its span of 0 to 1. Depth alone decides.
    EXPECT_EQ(At(*frame, camera.WorldToScreenPoint({0.2f, 0, -0.5f})), (Color32{255, 0, 0, 255}));
    // This line of sight passes the near box's front plane at 0.9 x 4.5 / 5.5 = 0.74, beyond its
    // edge at 0.5, so the far box shows.
    EXPECT_EQ(At(*frame, camera.WorldToScreenPoint({0.9f, 0, 0.5f})), (Color32{0, 0, 255, 255}));
}

INSTANTIATE_TEST_SUITE_P(NearFirstOrLast, DepthOrderTest, ::testing::Bool());

TEST_F(SceneRasterizerTest, BackFacesAreNotDrawn) {
    auto mesh = std::make_shared<Mesh>();
    mesh->Add(Mesh::Primitive::Plane, Mesh::Place({0, 0, 0}, {4, 1, 4}), Color::White());
    Node::Create("Floor")->AddComponent<scene3d::MeshRenderer>()->SetMesh(mesh);
    // The small z offset keeps the view direction from being exactly vertical, where looking at a
    // point leaves the roll around that direction undefined.
    Camera& above = AddCamera({0, 3, -0.01f});
    EXPECT_NE(At(*Draw(above), {SIDE / 2.0f, SIDE / 2.0f}), (Color32{0, 0, 0, 255}));
    above.SetEnabled(false);
    Camera& below = AddCamera({0, -3, -0.01f});
    EXPECT_EQ(At(*Draw(below), {SIDE / 2.0f, SIDE / 2.0f}), (Color32{0, 0, 0, 255}));
}

TEST_F(SceneRasterizerTest, GeometryCrossingTheNearPlaneIsClipped) {
    Camera& camera = AddCamera({0, 0, 0}, {0, 0, 1});
    // Scaled by 10, the box reaches from z = -4 to 6, so its side faces run past the camera and
    // have corners on both sides of the near plane. Projected without clipping, the corners behind
    // the camera would land mirrored on the screen.
    auto& box = AddBox("Wall", {0, 0, 1}, Color::White());
    box.node().transform().SetLocalScale({10, 10, 10});  // the camera stands inside, near the back wall
    // White ambient light would make a wrongly drawn face stand out as white against the black
    // background.
    scene3d::Light::SetAmbientLight(Color::White());
    auto frame = Draw(camera);
    EXPECT_EQ(frame->GetPixel(0, 0), (Color32{0, 0, 0, 255})) << "from inside, the box's faces are back faces";
    box.node().transform().SetLocalScale({10, 10, 1});
    // The box now spans z -0.1 to 0.9, so the camera is still inside and the face ahead is seen
    // from its back.
    box.node().transform().SetPosition({0, 0, 0.4f});  // the front face behind the camera, the back one ahead
    frame = Draw(camera);
    EXPECT_EQ(frame->GetPixel(SIDE / 2, SIDE / 2), (Color32{0, 0, 0, 255}));
}

// An eyepiece: a sprite behind a circular mask, filmed by an orthographic camera into a texture.
class EyepieceTest : public SceneRasterizerTest {
public:
    EyepieceTest() {
        Node* node = Node::Create("Eyepiece");
        node->transform().SetPosition({0, 0, -10});
        camera = node->AddComponent<Camera>();
        camera->SetOrthographic(true);
        // The size is half the view's height: 2 world units over 64 pixels give 32 pixels per
        // unit, the same as the sprites, so one texel lands on one pixel.
        camera->SetOrthographicSize(1.0f);
        camera->SetTargetTexture(target);
        // A transparent background lets the tests tell by alpha 0 where the mask kept the sprite
        // out.
        camera->SetBackgroundColor(Color::Clear());

        // Top half red, bottom half green: 2 x 2 world units at 32 pixels per unit.
        auto slice = std::make_shared<Texture2D>(SIDE, SIDE);
        for (int y = 0; y < SIDE; ++y) {
            for (int x = 0; x < SIDE; ++x) {
                slice->SetPixel(x, y, y < SIDE / 2 ? Color32{255, 0, 0, 255} : Color32{0, 255, 0, 255});
            }
        }
        sprite = Node::Create("Slice")->AddComponent<scene3d::SpriteRenderer>();
        sprite->SetSprite(Sprite::Create(slice, {0, 0, SIDE, SIDE}, {0.5f, 0.5f}, 32.0f));
        sprite->SetMaskInteraction(scene3d::SpriteRenderer::MaskInteraction::VisibleInsideMask);

        auto circle = std::make_shared<Texture2D>(SIDE, SIDE);
        for (int y = 0; y < SIDE; ++y) {
            for (int x = 0; x < SIDE; ++x) {
                // Adding 0.5 measures from the pixel's centre, so the circle is symmetric about
                // the texture's middle. In row 32 the opaque pixels are 16 to 47: pixel 47 lies
                // 15.5 away, pixel 48 lies 16.5 away.
                float dx = static_cast<float>(x) + 0.5f - SIDE / 2.0f;
                float dy = static_cast<float>(y) + 0.5f - SIDE / 2.0f;
                std::uint8_t alpha = dx * dx + dy * dy <= 16.0f * 16.0f ? 255 : 0;
                circle->SetPixel(x, y, {255, 255, 255, alpha});
            }
        }
        Node* maskNode = Node::Create("Mask");
        // Mask and slice both stay at the origin with the same pivot and scale, so the circle is
        // centred on the slice.
        maskNode->AddComponent<scene3d::SpriteMask>()->SetSprite(Sprite::Create(circle, {0, 0, SIDE, SIDE}, {0.5f, 0.5f}, 32.0f));
    }

    // Counts rows from the top, unlike At, which takes screen points from the bottom.
    Color32 Pixel(int x, int y) const { return target->Surface().GetPixel(x, y); }

    // Created by its initialiser, before the constructor body hands it to the camera.
    std::shared_ptr<RenderTexture> target = std::make_shared<RenderTexture>(SIDE, SIDE);
    Camera* camera = nullptr;
    scene3d::SpriteRenderer* sprite = nullptr;
};

TEST_F(EyepieceTest, TheSliceShowsOnlyInsideTheCircle) {
    render::SceneRasterizer rasterizer;
    rasterizer.Render(*camera, target->Surface());
    EXPECT_EQ(Pixel(32, 20), (Color32{255, 0, 0, 255})) << "the texture's top rows at the top";
    EXPECT_EQ(Pixel(32, 44), (Color32{0, 255, 0, 255}));
    EXPECT_EQ(Pixel(0, 0), (Color32{0, 0, 0, 0})) << "transparent outside the circle";
    EXPECT_EQ(Pixel(32, 1), (Color32{0, 0, 0, 0}));
    EXPECT_EQ(Pixel(50, 32), (Color32{0, 0, 0, 0}));
    EXPECT_EQ(Pixel(46, 32).a, 255) << "inside near the rim";

    sprite->SetMaskInteraction(scene3d::SpriteRenderer::MaskInteraction::VisibleOutsideMask);
    // The same target is rendered again; the camera clears it first, so the pixels now hidden by
    // the mask go back to transparent.
    rasterizer.Render(*camera, target->Surface());
    EXPECT_EQ(Pixel(32, 32), (Color32{0, 0, 0, 0}));
    EXPECT_EQ(Pixel(0, 0), (Color32{255, 0, 0, 255}));
}

TEST_F(EyepieceTest, ALitSpriteFollowsTheLightsIntensity) {
    auto material = std::make_shared<scene3d::Material>();
    // Without a material the slice is drawn at its full colour, as the test above shows; with this
    // one it takes the scene's light.
    sprite->SetMaterial(material);
    // Half grey leaves room above full light: 0.5 x 1.2 = 0.6, or 153. The sum of the lights is
    // not cut to 1 before the product, which would give 128.
    sprite->SetColor({0.5f, 0.5f, 0.5f, 1});
    auto& light = AddLight({0, 0, 0}, 1.0f);
    render::SceneRasterizer rasterizer;
    rasterizer.Render(*camera, target->Surface());
    EXPECT_EQ(Pixel(32, 20), (Color32{153, 0, 0, 255})) << "0.5 x (0.2 + 1)";
    light.SetIntensity(0.0f);
    rasterizer.Render(*camera, target->Surface());
    EXPECT_EQ(Pixel(32, 20), (Color32{26, 0, 0, 255}));
}

TEST_F(EyepieceTest, ACameraWithATargetTextureDrawsOnlyThere) {
    auto frame = Filled(SIDE, SIDE, MARKER);
    render::SceneRasterizer rasterizer;
    // RenderCameras gets no camera and finds the scene's by itself. The only one has its own
    // target, so the frame must not even be cleared.
    rasterizer.RenderCameras(*frame);
    EXPECT_EQ(Pixel(32, 20), (Color32{255, 0, 0, 255}));
    for (int y = 0; y < SIDE; ++y) {
        for (int x = 0; x < SIDE; ++x) {
            // ASSERT stops at the first wrong pixel instead of reporting up to 4096 of them.
            ASSERT_EQ(frame->GetPixel(x, y), MARKER) << x << ", " << y;
        }
    }
}

// Turns the picture upside down, so its use shows.
struct FlipEffect : scene3d::PostProcessEffect {
    int calls = 0;
    // Source and destination must be different textures: flipping in place would overwrite rows
    // before they are read.
    void OnRenderImage(const Texture2D& source, Texture2D& destination) override {
        ++calls;
        for (int y = 0; y < source.Height(); ++y) {
            for (int x = 0; x < source.Width(); ++x) {
                destination.SetPixel(x, source.Height() - 1 - y, source.GetPixel(x, y));
            }
        }
    }
};

TEST_F(EyepieceTest, PostProcessingWritesTheFinalPicture) {
    auto* effect = camera->node().AddComponent<FlipEffect>();
    render::SceneRasterizer rasterizer;
    rasterizer.Render(*camera, target->Surface());
    EXPECT_EQ(effect->calls, 1);
    // Row 20 now holds what was drawn in row 63 - 20 = 43, which is in the green half and still
    // inside the circle.
    EXPECT_EQ(Pixel(32, 20), (Color32{0, 255, 0, 255}));
    effect->SetEnabled(false);
    rasterizer.Render(*camera, target->Surface());
    EXPECT_EQ(Pixel(32, 20), (Color32{255, 0, 0, 255}));
}

TEST_F(SceneRasterizerTest, AViewportLimitsTheCamerasPixels) {
    Camera& camera = AddCamera({0, 0, -5});
    camera.SetBackgroundColor({0, 0, 1, 1});
    // The viewport is the left half, x 0 to 32; the two pixels checked are at x = 16 and x = 48.
    camera.SetPixelRect({0, 0, SIDE / 2.0f, SIDE});
    auto frame = Draw(camera);
    EXPECT_EQ(frame->GetPixel(SIDE / 4, SIDE / 2), (Color32{0, 0, 255, 255}));
    EXPECT_EQ(frame->GetPixel(SIDE * 3 / 4, SIDE / 2), MARKER);
    camera.SetClearFlags(Camera::ClearFlags::Nothing);
    // Draw starts from a new marker frame, so the blue of the first render cannot remain and pass
    // for a clear.
    frame = Draw(camera);
    EXPECT_EQ(frame->GetPixel(SIDE / 4, SIDE / 2), MARKER) << "nothing cleared";
}

TEST_F(SceneRasterizerTest, SpritesBlendBackToFrontOverOpaqueGeometry) {
    Camera& camera = AddCamera({0, 0, -5});
    scene3d::Light::SetAmbientLight(Color::White());
    AddBox("Box", {0, 0, 2}, {0, 0, 1, 1});
    auto white = Filled(4, 4, {255, 255, 255, 255});
    auto addSprite = [&](const char* name, float z, Color color) {
        Node* node = Node::Create(name);
        node->transform().SetPosition({0, 0, z});
        auto* renderer = node->AddComponent<scene3d::SpriteRenderer>();
        // 4 texels at 4 per unit make a sprite one world unit wide.
        renderer->SetSprite(Sprite::Create(white, {0, 0, 4, 4}, {0.5f, 0.5f}, 4.0f));
        renderer->SetColor(color);
        return renderer;
    };
    // The near sprite is created before the far one, so drawing in creation order would blend them
    // wrongly and give (64, 128, 64).
    addSprite("Near", 0, {1, 0, 0, 0.5f});
    addSprite("Far", 1, {0, 1, 0, 0.5f});
    // Opaque white behind the box, whose faces lie at z = 1.5 and 2.5: the depth test has to
    // reject it even though sprites are drawn after the box.
    addSprite("Hidden", 3, {1, 1, 1, 1});
    // As fractions, (0, 0, 1) becomes (0, 0.5, 0.5) and then (0.5, 0.25, 0.25), which rounds to
    // the expected bytes.
    Color32 centre = At(*Draw(camera), {SIDE / 2.0f, SIDE / 2.0f});
    // Blue box, then green over it at half, then red over that at half.
    EXPECT_EQ(centre, (Color32{128, 64, 64, 255}));
}

TEST_F(SceneRasterizerTest, AWorldSpaceCanvasIsDrawnAsAQuadOfItsPicture) {
    Camera& camera = AddCamera({0, 0, -5});
    Node* node = Node::Create("Card");
    auto* canvas = node->AddComponent<ui::Canvas>();
    canvas->renderMode = ui::Canvas::RenderMode::WorldSpace;
    ui::RectTransform::Of(*node).sizeDelta = {200, 100};
    // 200 x 100 canvas units become 2 x 1 world units; centred on x = 1 the card spans x 0 to 2
    // and y -0.5 to 0.5.
    node->transform().SetLocalScale({0.01f, 0.01f, 0.01f});
    node->transform().SetPosition({1, 0, 0});

    auto frame = Filled(SIDE, SIDE, MARKER);
    // Kept for both renders, because the painter belongs to the rasterizer and Draw would make a
    // new one without it.
    render::SceneRasterizer rasterizer;
    rasterizer.Render(camera, *frame);
    EXPECT_EQ(At(*frame, camera.WorldToScreenPoint({1, 0, 0})), (Color32{0, 0, 0, 255})) << "no painter, no canvas";

    // The painter gets a texture with one pixel per canvas unit, row 0 at the top. A failed ASSERT
    // here leaves only the lambda, so the render and the checks after it still run.
    rasterizer.SetCanvasPainter([](ui::Canvas&, Texture2D& into) {
        ASSERT_EQ(into.Width(), 200);
        ASSERT_EQ(into.Height(), 100);
        for (int y = 0; y < 100; ++y) {
            for (int x = 0; x < 200; ++x) {
                into.SetPixel(x, y, y < 50 ? Color32{255, 0, 0, 255} : Color32{0, 255, 0, 255});
            }
        }
    });
    rasterizer.Render(camera, *frame);
    EXPECT_EQ(At(*frame, camera.WorldToScreenPoint({1, 0.4f, 0})), (Color32{255, 0, 0, 255})) << "its top";
    EXPECT_EQ(At(*frame, camera.WorldToScreenPoint({1.9f, -0.4f, 0})), (Color32{0, 255, 0, 255}));
    EXPECT_EQ(At(*frame, camera.WorldToScreenPoint({-0.1f, 0, 0})), (Color32{0, 0, 0, 255})) << "beside it";
}

// A bench of primitives, a masked sprite and a light, as the threaded comparison's scene.
void BuildBench() {
    // The shapes overlap and are partly tilted, which gives slanted edges and depth conflicts all
    // over the picture. Place takes position, scale and, optionally, angles in degrees.
    auto mesh = std::make_shared<Mesh>();
    mesh->Add(Mesh::Primitive::Box, Mesh::Place({0, -1, 0}, {3, 0.2f, 2}), {0.6f, 0.6f, 0.6f, 1});
    mesh->Add(Mesh::Primitive::Cylinder, Mesh::Place({0, 0, 0}, {0.4f, 2, 0.4f}, {10, 0, 0}), {0.2f, 0.3f, 0.8f, 1});
    mesh->Add(Mesh::Primitive::Sphere, Mesh::Place({0.8f, 0.5f, -0.3f}, {0.7f, 0.7f, 0.7f}), {0.9f, 0.8f, 0.1f, 1});
    mesh->Add(Mesh::Primitive::Cone, Mesh::Place({-0.9f, 0, 0}, {0.5f, 1, 0.5f}, {0, 0, 20}), {0.1f, 0.8f, 0.3f, 1});
    Node::Create("Bench")->AddComponent<scene3d::MeshRenderer>()->SetMesh(mesh);
    Node* lightNode = Node::Create("Sun");
    lightNode->transform().SetEulerAngles({40, -30, 0});
    lightNode->AddComponent<scene3d::Light>();
    // Alpha 180 makes the sprite blend with what is behind it, so the comparison also covers the
    // order of blending, not just depth.
    auto texture = Filled(8, 8, {200, 100, 50, 180});
    Node* spriteNode = Node::Create("Label");
    spriteNode->transform().SetPosition({0, 1.2f, -0.5f});
    spriteNode->AddComponent<scene3d::SpriteRenderer>()->SetSprite(Sprite::Create(texture, {0, 0, 8, 8}, {0.5f, 0.5f}, 8.0f));
}

TEST_F(SceneRasterizerTest, ThreadsDrawTheSamePicture) {
    BuildBench();
    Camera& camera = AddCamera({2, 1.5f, -4});
    auto single = Draw(camera, 1);
    auto threaded = Draw(camera, 4);
    // Compares the pixels exactly, with no tolerance. The three-iterator form reads as many pixels
    // from the second frame as the first holds, which works because Draw makes both the same size.
    EXPECT_TRUE(std::equal(single->Pixels().begin(), single->Pixels().end(), threaded->Pixels().begin()));
    int drawn = 0;
    for (int y = 0; y < SIDE; ++y) {
        for (int x = 0; x < SIDE; ++x) {
            drawn += single->GetPixel(x, y) != Color32{0, 0, 0, 255} ? 1 : 0;
        }
    }
    // Two empty pictures would also be equal, so more than 409 of the 4096 pixels must differ from
    // the background.
    EXPECT_GT(drawn, SIDE * SIDE / 10) << "the scene is in view";
}

}  // namespace
}  // namespace engine::rendertest
