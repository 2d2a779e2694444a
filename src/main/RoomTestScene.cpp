/*
 * Builds a small 3-D scene in code and registers the builder under the scene's name. Build sets up
 * the camera and two lights, then the room, the masked slide and the figure, all under one root
 * node. The figure is driven by CircleWalk: it switches "IsWalking" on once, which takes the
 * animator from Idle to Walk, and from then on moves the body each update while the Walk state
 * swings the legs. Those states look the legs up by name, so the node names are part of the
 * wiring.
 */
#include "main/RoomTestScene.h"

#include <cmath>
#include <memory>

#include "app/scenes/MeshBuild.h"
#include "engine/core/Math3D.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/scene3d/Animator.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/Light.h"
#include "engine/scene3d/MeshRenderer.h"
#include "engine/scene3d/Rigidbody.h"
#include "engine/scene3d/SpriteMask.h"
#include "engine/scene3d/SpriteRenderer.h"

namespace ktplox {
namespace {

using engine::Color;
using engine::Node;
using engine::scene3d::Mesh;
using scenes::AddMesh;

constexpr float WALK_RADIUS = 1.2f;
constexpr float WALK_SPEED = 0.8f;  // radians per second around the circle
constexpr int SLICE_SIDE = 128;

// Walks the figure round the room's middle through its body, facing the way it goes.
class CircleWalk : public engine::Component {
protected:
    // Expects a Rigidbody and an Animator on its own node; BuildFigure adds both before this
    // component.
    void Start() override {
        _body = node().GetComponent<engine::scene3d::Rigidbody>();
        node().GetComponent<engine::scene3d::Animator>()->SetBool("IsWalking", true);
    }

    void Update() override {
        // Scaled by the frame's time, so the pace does not depend on the frame rate: at 0.8
        // radians per second a round takes about 7.9 s.
        _angle += WALK_SPEED * engine::Time::deltaTime();
        glm::vec3 next{std::cos(_angle) * WALK_RADIUS, 0.0f, std::sin(_angle) * WALK_RADIUS};
        // The direction of travel, at right angles to the radius: at angle 0 the figure stands at
        // (1.2, 0, 0) and faces (0, 0, 1). With y at 0 it stays upright.
        glm::vec3 heading{-std::sin(_angle), 0.0f, std::cos(_angle)};
        _body->MovePosition(next);
        _body->MoveRotation(engine::Math3D::LookRotation(heading));
    }

private:
    engine::scene3d::Rigidbody* _body = nullptr;
    float _angle = 0.0f;
};

// The heights fit together: the floor's top lies at -1 + 0.05 = -0.95, and the bench, 0.9 high
// around -0.5, has its underside at -0.95 too. Moving one means moving the other.
void BuildRoom(Node* room) {
    AddMesh("Floor", room, {0, -1, 0}, [](Mesh& mesh) {
        mesh.Add(Mesh::Primitive::Box, Mesh::Place({0, 0, 0}, {6, 0.1f, 6}), {0.55f, 0.45f, 0.35f, 1});
    });
    AddMesh("Wall", room, {0, 1, 3}, [](Mesh& mesh) {
        mesh.Add(Mesh::Primitive::Box, Mesh::Place({0, 0, 0}, {6, 4, 0.1f}), {0.8f, 0.85f, 0.9f, 1});
    });
    AddMesh("Bench", room, {-1.8f, -0.5f, 1.6f}, [](Mesh& mesh) {
        mesh.Add(Mesh::Primitive::Box, Mesh::Place({0, 0, 0}, {1.4f, 0.9f, 0.8f}), {0.3f, 0.5f, 0.8f, 1});
        mesh.Add(Mesh::Primitive::Cylinder, Mesh::Place({0, 0.8f, 0}, {0.2f, 0.7f, 0.2f}), {0.2f, 0.2f, 0.25f, 1});
        mesh.Add(Mesh::Primitive::Sphere, Mesh::Place({0, 1.2f, 0}, {0.35f, 0.35f, 0.35f}), {0.9f, 0.8f, 0.2f, 1});
    });
}

// A slide on the wall: a striped picture seen through a round hole.
void BuildSlide(Node* room) {
    auto stripes = std::make_shared<engine::Texture2D>(SLICE_SIDE, SLICE_SIDE);
    auto hole = std::make_shared<engine::Texture2D>(SLICE_SIDE, SLICE_SIDE);
    for (int y = 0; y < SLICE_SIDE; ++y) {
        for (int x = 0; x < SLICE_SIDE; ++x) {
            // Squares of 16 pixels alternate in both directions: pixel (20, 5) gives 1 + 0, which
            // is odd, and takes the pale colour.
            bool band = (x / 16 + y / 16) % 2 == 0;
            stripes->SetPixel(x, y, band ? engine::Color32{200, 60, 120, 255} : engine::Color32{240, 220, 230, 255});
            // Measured from the pixel's centre, so the circle is symmetric: x runs from -63.5 to
            // 63.5. Pixel (0, 63) lies inside the radius of 64, the corner (0, 0) outside.
            float dx = static_cast<float>(x) + 0.5f - SLICE_SIDE / 2.0f;
            float dy = static_cast<float>(y) + 0.5f - SLICE_SIDE / 2.0f;
            bool inside = dx * dx + dy * dy <= (SLICE_SIDE / 2.0f) * (SLICE_SIDE / 2.0f);
            // The hole's shape is in the alpha alone; the colour is white throughout.
            hole->SetPixel(x, y, {255, 255, 255, static_cast<std::uint8_t>(inside ? 255 : 0)});
        }
    }
    Node* slide = Node::Create("Slide", room);
    // The wall's near face is at z 2.95, so 2.9 puts the slide just in front of it as seen from
    // the camera.
    slide->transform().SetLocalPosition({1.6f, 1.2f, 2.9f});
    auto* sprite = slide->AddComponent<engine::scene3d::SpriteRenderer>();
    sprite->SetSprite(engine::Sprite::Create(stripes, {0, 0, SLICE_SIDE, SLICE_SIDE}, {0.5f, 0.5f}, 100.0f));
    sprite->SetMaterial(std::make_shared<engine::scene3d::Material>());
    sprite->SetMaskInteraction(engine::scene3d::SpriteRenderer::MaskInteraction::VisibleInsideMask);
    // A child of the slide without an offset of its own, so the hole stays centred on the picture
    // when the slide is moved.
    Node* mask = Node::Create("Mask", slide);
    mask->AddComponent<engine::scene3d::SpriteMask>()->SetSprite(engine::Sprite::Create(hole));
}

void BuildFigure(Node* room) {
    Node* figure = Node::Create("Figure", room);
    // The point of the circle at angle 0, where CircleWalk begins, so the figure does not jump
    // across the room on its first update.
    figure->transform().SetLocalPosition({WALK_RADIUS, 0, 0});
    AddMesh("Body", figure, {0, 0.2f, 0}, [](Mesh& mesh) {
        mesh.Add(Mesh::Primitive::Cylinder, Mesh::Place({0, 0, 0}, {0.35f, 0.6f, 0.25f}), {0.9f, 0.4f, 0.2f, 1});
        mesh.Add(Mesh::Primitive::Sphere, Mesh::Place({0, 0.5f, 0}, {0.3f, 0.3f, 0.3f}), {0.95f, 0.8f, 0.65f, 1});
    });
    for (const char* name : {"LeftLeg", "RightLeg"}) {
        // The first letter of the name picks the side, so renaming a leg can move it as well as
        // break the lookups in the states below.
        float side = name[0] == 'L' ? -0.1f : 0.1f;
        AddMesh(name, figure, {side, -0.1f, 0}, [](Mesh& mesh) {
            // Hung from the hip, so a turn of the leg swings its foot.
            mesh.Add(Mesh::Primitive::Box, Mesh::Place({0, -0.4f, 0}, {0.12f, 0.8f, 0.12f}), {0.2f, 0.25f, 0.5f, 1});
        });
    }
    figure->AddComponent<engine::scene3d::Rigidbody>();
    auto* animator = figure->AddComponent<engine::scene3d::Animator>();
    // Puts both legs straight, so none stays in mid-swing when the walk ends.
    animator->AddState("Idle", [](Node& node, float) {
        node.Find("LeftLeg")->transform().SetLocalEulerAngles({0, 0, 0});
        node.Find("RightLeg")->transform().SetLocalEulerAngles({0, 0, 0});
    });
    animator->AddState("Walk", [](Node& node, float time) {
        // The legs swing 30 degrees either way in opposite directions, with a full swing about
        // every 1.05 s (2 pi / 6).
        float swing = 30.0f * std::sin(time * 6.0f);
        node.Find("LeftLeg")->transform().SetLocalEulerAngles({swing, 0, 0});
        node.Find("RightLeg")->transform().SetLocalEulerAngles({-swing, 0, 0});
    });
    using Condition = engine::scene3d::Animator::Condition;
    animator->AddTransition("Idle", "Walk", {{"IsWalking", Condition::Mode::If}});
    animator->AddTransition("Walk", "Idle", {{"IsWalking", Condition::Mode::IfNot}});
    figure->AddComponent<CircleWalk>();
}

void Build(engine::Scene&) {
    Node* room = Node::Create("Room");
    Node* camera = Node::Create("Main Camera", room);
    camera->SetTag(engine::scene3d::Camera::MAIN_CAMERA_TAG);
    camera->transform().SetPosition({0, 2.2f, -5});
    // Comes after the position, because the direction to the target depends on where the camera
    // stands.
    camera->transform().LookAt({0, 0, 0.5f});
    camera->AddComponent<engine::scene3d::Camera>()->SetBackgroundColor({0.1f, 0.1f, 0.15f, 1});
    Node* sun = Node::Create("Sun", room);
    sun->transform().SetEulerAngles({50, 30, 0});
    sun->AddComponent<engine::scene3d::Light>()->SetIntensity(0.9f);
    Node* lamp = Node::Create("Lamp", room);
    lamp->transform().SetPosition({1.5f, 1.5f, -0.5f});
    auto* bulb = lamp->AddComponent<engine::scene3d::Light>();
    bulb->SetType(engine::scene3d::Light::Type::Point);
    bulb->SetColor({1, 0.9f, 0.7f, 1});
    bulb->SetRange(5);
    BuildRoom(room);
    BuildSlide(room);
    BuildFigure(room);
}

}  // namespace

// Hands over the builder without building anything, so it has to run before the scene is asked for
// by name.
void RoomTestScene::Register() { engine::SceneManager::RegisterScene(NAME, Build); }

}  // namespace ktplox
