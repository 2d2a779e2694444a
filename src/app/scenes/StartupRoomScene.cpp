/*
 * Builds the start-up scene in code: a lit room with a microscope on a table, a walking character
 * with its own camera, and a canvas with top bar, popup menu, guide and page area.
 * BuildStartupRoomScene runs the steps in an order that matters: the walking spot is looked up
 * after BuildMicroscope creates it, and the top bar's buttons capture a controller that has to
 * exist already. The helpers hand back the nodes and components that are then wired into
 * PlayerMovement and StartupController. Child names count, because the animation and the restyling
 * find nodes by them.
 */
#include <cmath>
#include <memory>

#include "app/foundation/BaseSceneController.h"
#include "app/scenes/AccountPages.h"
#include "app/scenes/AppScenes.h"
#include "app/scenes/MeshBuild.h"
#include "app/scenes/UIBuild.h"
#include "app/scenes/UserCenterPages.h"
#include "app/startup/PlayerMovement.h"
#include "app/startup/StartupController.h"
#include "app/startup/StartupGuideController.h"
#include "app/widgets/WidgetsController.h"
#include "engine/core/Node.h"
#include "engine/scene3d/Animator.h"
#include "engine/scene3d/BoxCollider.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/Light.h"
#include "engine/scene3d/Mesh.h"
#include "engine/scene3d/MeshRenderer.h"
#include "engine/scene3d/Rigidbody.h"
#include "engine/ui/RectTransform.h"

namespace ktplox::scenes {
namespace {

using engine::Node;
using engine::scene3d::Mesh;
namespace ui = engine::ui;

// Used for the bar and again for the buttons on it, so with ordinary alpha blending the buttons
// look a little more solid: 1 - 0.15 * 0.15 = 0.98.
constexpr ui::Color BAR = rgb(1.0f, 1.0f, 1.0f, 0.85f);
constexpr ui::Color DIM = rgb(0.0f, 0.0f, 0.0f, 0.35f);

// Puts the floor's top at height 0: its node sits at -0.05 and the slab is 0.1 thick. The walls
// are 4 high and centred at 2, so they stand on that plane. The side towards negative z stays
// open.
void BuildRoom(Node* room) {
    AddMesh("Floor", room, {0, -0.05f, 0}, [](Mesh& mesh) {
        mesh.Add(Mesh::Primitive::Box, Mesh::Place({0, 0, 0}, {8, 0.1f, 8}), {0.62f, 0.52f, 0.4f, 1});
    });
    AddMesh("BackWall", room, {0, 2, 4}, [](Mesh& mesh) {
        mesh.Add(Mesh::Primitive::Box, Mesh::Place({0, 0, 0}, {8, 4, 0.1f}), {0.86f, 0.9f, 0.92f, 1});
    });
    for (float side : {-4.0f, 4.0f}) {
        AddMesh("SideWall", room, {side, 2, 0}, [](Mesh& mesh) {
            mesh.Add(Mesh::Primitive::Box, Mesh::Place({0, 0, 0}, {0.1f, 4, 8}), {0.8f, 0.86f, 0.88f, 1});
        });
    }
}

// The microscope on its table; its collider takes the taps, and the spot
// in front of the table is where the character walks to.
Node* BuildMicroscope(Node* room) {
    // Centred at 0.45 with a height of 0.9, the table reaches from the floor to 0.9, the height at
    // which the microscope's node is placed. Change both together, or the microscope floats or
    // sinks.
    AddMesh("Table", room, {1.2f, 0.45f, 2.6f}, [](Mesh& mesh) {
        mesh.Add(Mesh::Primitive::Box, Mesh::Place({0, 0, 0}, {1.6f, 0.9f, 0.9f}), {0.35f, 0.55f, 0.8f, 1});
    });
    Node& microscope = AddMesh("Microscope", room, {1.2f, 0.9f, 2.6f}, [](Mesh& mesh) {
        mesh.Add(Mesh::Primitive::Box, Mesh::Place({0, 0.03f, 0}, {0.5f, 0.06f, 0.4f}), {0.2f, 0.2f, 0.22f, 1});
        mesh.Add(Mesh::Primitive::Box, Mesh::Place({0.12f, 0.3f, 0.05f}, {0.08f, 0.5f, 0.1f}), {0.9f, 0.9f, 0.92f, 1});
        mesh.Add(Mesh::Primitive::Cylinder, Mesh::Place({0.0f, 0.5f, 0}, {0.12f, 0.4f, 0.12f}, {0, 0, 30}),
                 {0.9f, 0.9f, 0.92f, 1});
        mesh.Add(Mesh::Primitive::Box, Mesh::Place({0, 0.22f, 0}, {0.3f, 0.03f, 0.3f}), {0.2f, 0.2f, 0.22f, 1});
    });
    // One box stands in for the separate shapes: centre 0.35 and height 0.7 make it start at the
    // table top and end 0.7 above it.
    auto* collider = microscope.AddComponent<engine::scene3d::BoxCollider>();
    collider->center = {0, 0.35f, 0};
    collider->size = {0.6f, 0.7f, 0.5f};
    // An empty marker, found by this name in BuildStartupRoomScene. The table's front edge is at z
    // 2.6 - 0.45 = 2.15, so z 1.8 leaves 0.35 between edge and marker.
    Node* spot = Node::Create("MicroscopePosition", room);
    spot->transform().SetLocalPosition({1.2f, 0, 1.8f});
    return &microscope;
}

PlayerMovement* BuildCharacter(Node* room) {
    Node* character = Node::Create("Player", room);
    character->transform().SetLocalPosition({-1.5f, 0, -1.0f});
    AddMesh("Body", character, {0, 0.85f, 0}, [](Mesh& mesh) {
        mesh.Add(Mesh::Primitive::Cylinder, Mesh::Place({0, 0, 0}, {0.4f, 0.6f, 0.3f}), {0.95f, 0.45f, 0.25f, 1});
        mesh.Add(Mesh::Primitive::Sphere, Mesh::Place({0, 0.5f, 0}, {0.34f, 0.34f, 0.34f}), {0.96f, 0.82f, 0.68f, 1});
    });
    for (const char* name : {"LeftLeg", "RightLeg"}) {
        // The first letter picks the side: "LeftLeg" hangs at x -0.1, "RightLeg" at 0.1. The
        // animation states look the legs up by the same names, so a rename has to be made there
        // too.
        const float side = name[0] == 'L' ? -0.1f : 0.1f;
        // Hung from the hip, so a turn of the leg swings its foot.
        AddMesh(name, character, {side, 0.55f, 0}, [](Mesh& mesh) {
            mesh.Add(Mesh::Primitive::Box, Mesh::Place({0, -0.27f, 0}, {0.13f, 0.55f, 0.13f}), {0.2f, 0.3f, 0.55f, 1});
        });
    }
    character->AddComponent<engine::scene3d::Rigidbody>();
    auto* animator = character->AddComponent<engine::scene3d::Animator>();
    // Sets both angles back to zero, as Walk can end with the legs in mid-swing.
    animator->AddState("Idle", [](Node& node, float) {
        node.Find("LeftLeg")->transform().SetLocalEulerAngles({0, 0, 0});
        node.Find("RightLeg")->transform().SetLocalEulerAngles({0, 0, 0});
    });
    animator->AddState("Walk", [](Node& node, float time) {
        // With time in seconds, a full swing takes 2 pi / 8, about 0.79 s. At time 0.196 the sine
        // peaks at 1, so the left leg is at 30 degrees and the right at -30.
        const float swing = 30.0f * std::sin(time * 8.0f);
        node.Find("LeftLeg")->transform().SetLocalEulerAngles({swing, 0, 0});
        node.Find("RightLeg")->transform().SetLocalEulerAngles({-swing, 0, 0});
    });
    using Condition = engine::scene3d::Animator::Condition;
    // One parameter drives both directions, If into Walk and IfNot back to Idle, so the two
    // conditions can't hold at once.
    animator->AddTransition("Idle", "Walk", {{PlayerMovement::WALKING_PARAMETER, Condition::Mode::If}});
    animator->AddTransition("Walk", "Idle", {{PlayerMovement::WALKING_PARAMETER, Condition::Mode::IfNot}});
    // Comes last, when the rigid body, the animator and its states are already on the node.
    return character->AddComponent<PlayerMovement>();
}

// Follows the character from behind and above, shown once the character starts.
Node* BuildUserCamera(Node* character) {
    Node* camera = Node::Create("UserCamera", character);
    camera->SetTag(engine::scene3d::Camera::MAIN_CAMERA_TAG);
    // The position goes first because LookAt aims from where the camera stands. With the character
    // unrotated at (-1.5, 0, -1), the camera is at (-0.9, 3.2, -4.4) and aims at (-0.7, 0.3, 1.5).
    // The aim is taken once; after that the camera moves along as the character's child.
    camera->transform().SetLocalPosition({0.6f, 3.2f, -3.4f});
    camera->transform().LookAt(character->transform().position() + glm::vec3{0.8f, 0.3f, 2.5f});
    camera->AddComponent<engine::scene3d::Camera>()->SetBackgroundColor({0.12f, 0.14f, 0.18f, 1});
    camera->SetActive(false);
    return camera;
}

void BuildLights(Node* room) {
    Node* sun = Node::Create("Sun", room);
    sun->transform().SetEulerAngles({50, 30, 0});
    sun->AddComponent<engine::scene3d::Light>()->SetIntensity(0.9f);
}

Node* AddTopBar(Node* canvas, StartupController* controller) {
    Node* bar = AddRect("TopBar", canvas, {1080, 160});
    auto& rect = ui::RectTransform::Of(*bar);
    // Anchored to both top corners, the bar takes its width from the canvas, so sizeDelta is reset
    // to 0 across; AddRect's 1080 would come on top of the parent's width. With the pivot on the
    // top edge, offset 0 keeps the bar flush with it.
    rect.anchorMin = {0.0f, 1.0f};
    rect.anchorMax = {1.0f, 1.0f};
    rect.pivot = {0.5f, 1.0f};
    rect.sizeDelta = {0, 160};
    rect.anchoredPosition = {0, 0};
    AddImage(*bar, BAR);
    ui::Button* back = AddButton("BackButton", bar, "返回", {180, 100}, {-430, 0}, BAR);
    // The listener keeps a plain pointer, so the controller has to live as long as the bar can be
    // tapped.
    back->onClick.AddPersistentListener([controller] { controller->OnTopBarBackClick(); });
    ui::Button* more = AddButton("MoreButton", bar, "更多", {180, 100}, {430, 0}, BAR);
    more->onClick.AddPersistentListener([controller] { controller->OnMoreButtonClick(); });
    // AddButton writes its labels in white, which would hardly show on the bar's colour.
    for (ui::Button* button : {back, more}) {
        button->node().Find("Text")->GetComponent<ui::Text>()->color = PAGE_GREEN;
    }
    AddText("Title", bar, "显微镜实验室", 52, {600, 100});
    return &more->node();
}

Node* AddPopupMenu(Node* canvas) {
    Node* menu = AddPanel("PopupMenu", canvas, DIM);
    // The full-screen panel carries a button of its own, so a tap beside the menu lands on it and
    // not on what lies behind.
    menu->AddComponent<ui::Button>();
    Node* background = AddRect("MenuBackground", menu, {420, 280}, {300, 700});
    AddImage(*background, ui::Color::White());
    AddButton("AccountSettings", background, "账号设置", {380, 110}, {0, 65}, ui::Color::White());
    AddButton("UserCenter", background, "个人中心", {380, 110}, {0, -65}, ui::Color::White());
    return menu;
}

Node* AddGuide(Node* canvas) {
    Node* guide = AddRect("StartupGuide", canvas, {760, 140}, {0, -600});
    // Neither the background nor the text takes taps, so a tap on the hint goes through to the
    // scene behind it.
    AddImage(*guide, rgb(0.0f, 0.0f, 0.0f, 0.6f))->raycastTarget = false;
    AddText("Text", guide, "点一点显微镜，走过去看看吧", 46, {720, 120}, {0, 0}, ui::Color::White())->raycastTarget =
        false;
    guide->AddComponent<StartupGuideController>();
    guide->SetActive(false);
    return guide;
}

}  // namespace

void BuildStartupRoomScene(engine::Scene&) {
    Node* room = Node::Create("Room");
    BuildLights(room);
    BuildRoom(room);
    Node* microscope = BuildMicroscope(room);
    PlayerMovement* player = BuildCharacter(room);
    player->enterLabObjects = {microscope};
    player->microscapePosition = room->Find("MicroscopePosition");
    player->userCamera = BuildUserCamera(&player->node());

    Node* canvas = AddRootCanvas("Canvas");
    Node* pages = AddStretched("Pages", canvas);
    // data() passes a bare character pointer, so the constant must be null-terminated.
    AddStretched(WidgetsController::SAFE_AREA_NODE_NAME.data(), pages);
    Node* controllerNode = Node::Create("StartupController");
    controllerNode->AddComponent<BaseSceneController>();
    auto* stack = controllerNode->AddComponent<WidgetsController>();
    stack->canvasRoot = pages;
    // Created before the top bar, since AddTopBar's listeners capture this pointer.
    auto* controller = controllerNode->AddComponent<StartupController>();
    controller->topBarMoreButton = AddTopBar(canvas, controller);
    controller->popupMenu = AddPopupMenu(canvas);
    controller->guideNode = AddGuide(canvas);
    // The settings page receives the user-info page's template as an argument and keeps it for its
    // own use; the controller gets just the outer template.
    controller->accountSettingsPageTemplate = AccountSettingsPageTemplate(SetupUserInfoPageTemplate());
    controller->userCenterPageTemplate = UserCenterPageTemplate();
    player->widgetsController = stack;
}

}  // namespace ktplox::scenes
