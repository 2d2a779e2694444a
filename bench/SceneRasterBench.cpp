/*
 * Times SceneRasterizer::Render at several thread counts on two scenes: a lit mesh drawn at phone
 * size, and a lit sprite cut by a mask and drawn into a square render texture. Each benchmark
 * first creates a testing Loop, then builds its nodes, camera and target, and last a rasterizer
 * with the thread count from range(0). The timed loop holds nothing but the render and a
 * DoNotOptimize on the pixels, so the scene stays the same from frame to frame and neither setup
 * nor allocation of the target is measured.
 */
#include <memory>

#include <benchmark/benchmark.h>

#include "engine/core/Screen.h"
#include "engine/core/testing/Loop.h"
#include "engine/render/SceneRasterizer.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/Light.h"
#include "engine/scene3d/MeshRenderer.h"
#include "engine/scene3d/SpriteMask.h"
#include "engine/scene3d/SpriteRenderer.h"

namespace {

using engine::Color;
using engine::Node;
using engine::scene3d::Mesh;

constexpr int PHONE_WIDTH = 1080;
constexpr int PHONE_HEIGHT = 1920;
constexpr int SLICE_SIDE = 513;

// A microscope of primitives on a bench, about 2,000 triangles, filling most of a phone screen.
std::size_t BuildMicroscope() {
    // Every part is appended to this one mesh, so a single MeshRenderer carries the whole
    // instrument. The number closing the round parts sets how finely they are divided, and with it
    // the triangle count.
    auto mesh = std::make_shared<Mesh>();
    Color metal{0.75f, 0.76f, 0.8f, 1};
    Color body{0.15f, 0.3f, 0.7f, 1};
    mesh->Add(Mesh::Primitive::Box, Mesh::Place({0, -2.2f, 0}, {6, 0.3f, 4}), {0.55f, 0.4f, 0.25f, 1});
    mesh->Add(Mesh::Primitive::Box, Mesh::Place({0, -1.9f, 0.3f}, {2.2f, 0.3f, 1.6f}), body);
    mesh->Add(Mesh::Primitive::Cylinder, Mesh::Place({0, -0.9f, 0.8f}, {0.5f, 1.8f, 0.5f}), body, 32);
    mesh->Add(Mesh::Primitive::Box, Mesh::Place({0, 0.3f, 0.5f}, {0.5f, 1.6f, 0.6f}, {-20, 0, 0}), body);
    mesh->Add(Mesh::Primitive::Cylinder, Mesh::Place({0, 1.2f, -0.1f}, {0.45f, 1.6f, 0.45f}, {-15, 0, 0}), metal, 32);
    mesh->Add(Mesh::Primitive::Cylinder, Mesh::Place({0, 2.2f, 0.15f}, {0.3f, 0.6f, 0.3f}, {-15, 0, 0}), metal, 32);
    mesh->Add(Mesh::Primitive::Sphere, Mesh::Place({0, 0.35f, -0.3f}, {0.8f, 0.5f, 0.8f}), metal, 32);
    // Three copies at x = -0.3, 0 and 0.3. Turning the cone by 180 degrees about x points it down,
    // below its cylinder.
    for (int objective = 0; objective < 3; ++objective) {
        float x = -0.3f + 0.3f * static_cast<float>(objective);
        mesh->Add(Mesh::Primitive::Cylinder, Mesh::Place({x, 0.0f, -0.35f}, {0.15f, 0.5f, 0.15f}), metal, 24);
        mesh->Add(Mesh::Primitive::Cone, Mesh::Place({x, -0.3f, -0.35f}, {0.15f, 0.15f, 0.15f}, {180, 0, 0}), metal, 24);
    }
    mesh->Add(Mesh::Primitive::Box, Mesh::Place({0, -0.6f, -0.3f}, {1.8f, 0.1f, 1.4f}), {0.1f, 0.1f, 0.1f, 1});
    // Mirrors two pairs of discs, at x = -0.45 and 0.45 and at -0.4 and 0.4. The 90 degrees about
    // z lay each cylinder's axis along x, so the discs face sideways.
    for (float side : {-1.0f, 1.0f}) {
        mesh->Add(Mesh::Primitive::Cylinder, Mesh::Place({side * 0.45f, -0.6f, 0.8f}, {0.5f, 0.12f, 0.5f}, {0, 0, 90}),
                  metal, 32);
        mesh->Add(Mesh::Primitive::Cylinder, Mesh::Place({side * 0.4f, -1.1f, 0.8f}, {0.3f, 0.1f, 0.3f}, {0, 0, 90}),
                  metal, 32);
    }
    mesh->Add(Mesh::Primitive::Sphere, Mesh::Place({0, -1.6f, -0.3f}, {0.35f, 0.35f, 0.35f}), {1, 0.95f, 0.7f, 1}, 24);
    Node::Create("Microscope")->AddComponent<engine::scene3d::MeshRenderer>()->SetMesh(mesh);

    Node* sun = Node::Create("Light");
    sun->transform().SetEulerAngles({35, -25, 0});
    sun->AddComponent<engine::scene3d::Light>();
    // Read after the last Add, so the reported counter follows the mesh when parts or subdivisions
    // change.
    return mesh->triangleCount();
}

void RenderMicroscope(benchmark::State& state) {
    engine::testing::Loop loop;
    // Takes the same constants as the frame below, so that screen and target agree in size and
    // shape.
    engine::Screen::SetSize(PHONE_WIDTH, PHONE_HEIGHT);
    std::size_t triangles = BuildMicroscope();
    Node* node = Node::Create("Main Camera");
    // The position must be set before LookAt, since the direction to the origin depends on where
    // the camera stands.
    node->transform().SetPosition({3, 1.5f, -8});
    node->transform().LookAt({0, 0, 0});
    auto* camera = node->AddComponent<engine::scene3d::Camera>();
    // One target serves all iterations, each drawing over the last.
    engine::Texture2D frame(PHONE_WIDTH, PHONE_HEIGHT);
    engine::render::SceneRasterizer rasterizer(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        rasterizer.Render(*camera, frame);
        benchmark::DoNotOptimize(frame.Pixels().data());
    }
    state.counters["triangles"] = static_cast<double>(triangles);
}
BENCHMARK(RenderMicroscope)->ArgName("threads")->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

// The eyepiece: a slice sprite behind a circular mask, lit, filmed orthographically into a 513 x 513 texture.
void RenderEyepiece(benchmark::State& state) {
    engine::testing::Loop loop;
    auto slice = std::make_shared<engine::Texture2D>(1024, 1024);
    for (int y = 0; y < 1024; ++y) {
        for (int x = 0; x < 1024; ++x) {
            // The casts keep only the low eight bits, so the red and green ramps start again every
            // 256 texels: x = 300 gives 44. The slice thus shows a 4 x 4 grid of gradients rather
            // than one flat colour.
            slice->SetPixel(x, y, {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 128, 255});
        }
    }
    auto circle = std::make_shared<engine::Texture2D>(256, 256);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            int dx = x - 128;
            int dy = y - 128;
            // All texels are white and only alpha carries the shape. The centre (128, 128) gives 0
            // and is opaque; (0, 128) gives 16384, which is not below 128 * 128, and is
            // transparent.
            circle->SetPixel(x, y, {255, 255, 255, static_cast<std::uint8_t>(dx * dx + dy * dy < 128 * 128 ? 255 : 0)});
        }
    }
    auto* sprite = Node::Create("Slice")->AddComponent<engine::scene3d::SpriteRenderer>();
    // At 100 texels a unit the 1024 texels make the slice 10.24 units wide.
    sprite->SetSprite(engine::Sprite::Create(slice, {0, 0, 1024, 1024}, {0.5f, 0.5f}, 100.0f));
    sprite->SetMaterial(std::make_shared<engine::scene3d::Material>());
    // Ties the slice to the mask node created below; the sprite is to show only where the mask
    // covers it.
    sprite->SetMaskInteraction(engine::scene3d::SpriteRenderer::MaskInteraction::VisibleInsideMask);
    Node* mask = Node::Create("Mask");
    mask->transform().SetLocalScale({5, 5, 5});
    mask->AddComponent<engine::scene3d::SpriteMask>()->SetSprite(engine::Sprite::Create(circle));
    Node::Create("Light")->AddComponent<engine::scene3d::Light>()->SetIntensity(1.8f);
    Node* node = Node::Create("Eyepiece");
    // The sprite and the mask keep their default position, and the camera is moved back along z to
    // have them in front of it.
    node->transform().SetPosition({0, 0, -10});
    auto* camera = node->AddComponent<engine::scene3d::Camera>();
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(2.5f);
    camera->SetTargetTexture(std::make_shared<engine::RenderTexture>(SLICE_SIDE, SLICE_SIDE));
    engine::render::SceneRasterizer rasterizer(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Draws straight into the camera's own target texture, the same surface in every
        // iteration, so its size is SLICE_SIDE and not the screen's.
        rasterizer.Render(*camera, camera->targetTexture()->Surface());
        benchmark::DoNotOptimize(camera->targetTexture()->Surface().Pixels().data());
    }
}
BENCHMARK(RenderEyepiece)->ArgName("threads")->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace
