/*
 * Models the microscope from simple shapes and adds the parts a user can tap. BuildMicroscopeModel
 * creates a group with the model inside, then the body, the nosepiece with its four cameras, and
 * one marker for each entry of PART_MARKERS. A marker is a tagged node with a box collider, a ring
 * and a name label, and its node is collected in operatableParts. The ring sprites are loaded
 * before the markers because each marker reads one from the half-filled result. BuildMainCamera is
 * separate and places the viewing camera in world space.
 */
#include "app/scenes/MicroscopeModelBuild.h"

#include <array>
#include <string>

#include "app/laboratory/MicroscopeController.h"
#include "app/laboratory/NosepieceOperationController.h"
#include "app/laboratory/ObservatoryRoomController.h"
#include "app/laboratory/OperatablePartBox.h"
#include "app/scenes/MeshBuild.h"
#include "app/scenes/UIBuild.h"
#include "app/widgets/UINodeUtils.h"
#include "engine/scene3d/BoxCollider.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/Mesh.h"
#include "engine/scene3d/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace ktplox::scenes {
namespace {

using engine::Node;
using engine::scene3d::Mesh;
using Room = ObservatoryRoomController;

constexpr engine::Color BODY{0.42f, 0.45f, 0.5f, 1};
constexpr engine::Color DARK{0.16f, 0.17f, 0.2f, 1};
constexpr engine::Color METAL{0.5f, 0.52f, 0.55f, 1};
constexpr float MARKER_SIDE = 0.16f;
// The ring and label pictures are 100 pixels a unit; shown at this scale.
constexpr float RING_SCALE = 0.125f;
constexpr float LABEL_SCALE = 0.09f;
constexpr glm::vec2 LABEL_SIZE{256, 80};
// The main camera's place: the model fills the upper left of a portrait screen.
constexpr glm::vec3 MAIN_CAMERA_POSITION{0.48f, 0.08f, -3.3f};
// The objective cameras are switched, never shown: they film into a few texels.
constexpr int OBJECTIVE_TARGET_SIDE = 4;

// The tag is used twice, as the marker node's name and as its tag. Positions are in the model's
// space, where smaller z is nearer to the main camera.
struct PartMarker {
    const char* tag;
    const char* label;
    glm::vec3 position;  // on the model, in front of the part
    float labelSide;     // -1: the label stands left of the ring, 1: right
};

// The order here becomes the order of operatableParts in the result.
constexpr std::array<PartMarker, 6> PART_MARKERS{{
    {Room::MICROSCOPE_KNOB_TAG, "粗准焦螺旋", {0.2f, 0.5f, -0.02f}, 1},
    {Room::MICROSCOPE_FINE_KNOB_TAG, "光源调节", {0.2f, 0.3f, -0.02f}, 1},
    {Room::MICROSCOPE_PLATFORM_TAG, "载物台", {-0.2f, 0.42f, -0.26f}, -1},
    {Room::MICROSCOPE_EYEPIECE_TAG, "目镜", {0.0f, 1.06f, -0.16f}, 1},
    {Room::MICROSCOPE_NOSEPIECE_TAG, "转换器", {-0.05f, 0.7f, -0.2f}, -1},
    {Room::MICROSCOPE_BOTTOM_TAG, "镜座", {0.0f, 0.08f, -0.32f}, -1},
}};

// These nodes all sit at the model's origin, and the offsets are inside the meshes. Turning one of
// them would swing it around the origin instead of its own centre. The base is 0.1 high and
// centred at 0.05, so the model stands on y = 0.
void BuildBody(Node* model) {
    AddMesh("Base", model, {0, 0, 0}, [](Mesh& mesh) {
        mesh.Add(Mesh::Primitive::Box, Mesh::Place({0, 0.05f, 0}, {0.7f, 0.1f, 0.55f}), DARK);
    });
    AddMesh("Arm", model, {0, 0, 0}, [](Mesh& mesh) {
        mesh.Add(Mesh::Primitive::Box, Mesh::Place({0, 0.5f, 0.2f}, {0.14f, 0.8f, 0.14f}), BODY);
        mesh.Add(Mesh::Primitive::Box, Mesh::Place({0, 0.86f, 0.08f}, {0.14f, 0.12f, 0.3f}), BODY);
    });
    AddMesh("Stage", model, {0, 0, 0}, [](Mesh& mesh) {
        mesh.Add(Mesh::Primitive::Box, Mesh::Place({0, 0.42f, -0.06f}, {0.5f, 0.04f, 0.42f}), DARK);
    });
    AddMesh("EyepieceTube", model, {0, 0, 0}, [](Mesh& mesh) {
        mesh.Add(Mesh::Primitive::Cylinder, Mesh::Place({0, 0.95f, -0.04f}, {0.1f, 0.3f, 0.1f}, {-20, 0, 0}), METAL);
    });
    AddMesh("CoarseKnob", model, {0, 0, 0}, [](Mesh& mesh) {
        // The 90 degrees about z lay the cylinder on its side, so its axis points along x, out of
        // the arm's flank.
        mesh.Add(Mesh::Primitive::Cylinder, Mesh::Place({0.12f, 0.5f, 0.2f}, {0.18f, 0.06f, 0.18f}, {0, 0, 90}), METAL);
    });
    AddMesh("FineKnob", model, {0, 0, 0}, [](Mesh& mesh) {
        mesh.Add(Mesh::Primitive::Cylinder, Mesh::Place({0.11f, 0.3f, 0.2f}, {0.11f, 0.05f, 0.11f}, {0, 0, 90}), METAL);
    });
}

NosepieceOperationController* BuildNosepiece(Node* model) {
    // Unlike the body's parts, the nosepiece has its offset on the node and its disc centred on
    // the node's origin, so turning the node about y spins it in place. The objective cameras are
    // its children and turn with it.
    Node& nosepiece = AddMesh("Nosepiece", model, {0, 0.72f, -0.04f}, [](Mesh& mesh) {
        mesh.Add(Mesh::Primitive::Cylinder, Mesh::Place({0, 0, 0}, {0.2f, 0.06f, 0.2f}), METAL);
        mesh.Add(Mesh::Primitive::Cylinder, Mesh::Place({0, -0.08f, 0}, {0.05f, 0.12f, 0.05f}), METAL);
    });
    auto* controller = nosepiece.AddComponent<NosepieceOperationController>();
    // One tiny target serves all four cameras, so its content can't be told apart by objective.
    auto target = std::make_shared<engine::RenderTexture>(OBJECTIVE_TARGET_SIDE, OBJECTIVE_TARGET_SIDE);
    // Holds the addresses of the controller's fields so that the loop can assign them. Entries are
    // matched to the names below by index, so both arrays must keep the same order.
    const std::array<engine::Ref<engine::scene3d::Camera>*, 4> cameras{
        &controller->cameraFor4, &controller->cameraFor10, &controller->cameraFor40, &controller->cameraFor100};
    const std::array<const char*, 4> names{"Objective4", "Objective10", "Objective40", "Objective100"};
    for (std::size_t i = 0; i < cameras.size(); ++i) {
        auto* camera = Node::Create(names[i], &nosepiece)->AddComponent<engine::scene3d::Camera>();
        camera->SetTargetTexture(target);
        *cameras[i] = camera;
    }
    return controller;
}

// The name over the label box, on a small world space canvas in front of it.
void AddLabelText(Node* box, const char* text) {
    // As a child of the box, the canvas also takes on LABEL_SCALE, so the text shrinks and moves
    // with the label picture.
    Node* canvasNode = Node::Create("Label", box);
    auto* canvas = canvasNode->AddComponent<engine::ui::Canvas>();
    canvas->renderMode = engine::ui::Canvas::RenderMode::WorldSpace;
    canvas->sortingOrder = 1;
    engine::ui::RectTransform::Of(*canvasNode).sizeDelta = LABEL_SIZE;
    // One canvas unit is one texel of the box picture.
    constexpr float UNIT = 1.0f / engine::Sprite::DEFAULT_PIXELS_PER_UNIT;
    canvasNode->transform().SetLocalScale({UNIT, UNIT, UNIT});
    // The small step towards the camera keeps the text from lying in the same plane as the
    // picture.
    canvasNode->transform().SetLocalPosition({0, 0, -0.01f});
    AddText("Text", canvasNode, text, 40, LABEL_SIZE, {0, 0}, PAGE_INK);
}

// Only the circle is read from pictures, so it must be loaded before the first call; the other
// fields may still be incomplete.
Node* BuildPartMarker(Node* model, const PartMarker& marker, const MicroscopeModel& pictures) {
    Node* part = Node::Create(marker.tag, model);
    part->SetTag(marker.tag);
    part->transform().SetLocalPosition(marker.position);
    // The collider surrounds the marker's centre, not the label, which starts at the collider's
    // edge.
    part->AddComponent<engine::scene3d::BoxCollider>()->size = {MARKER_SIDE, MARKER_SIDE, MARKER_SIDE};

    Node* circle = Node::Create(Room::PART_CIRCLE_NAME, part);
    circle->transform().SetLocalScale({RING_SCALE, RING_SCALE, RING_SCALE});
    circle->AddComponent<engine::scene3d::SpriteRenderer>()->SetSprite(pictures.circle);

    Node* box = Node::Create(Room::PART_BOX_NAME, part);
    // Beside the ring: half the marker plus half the label's width.
    const float labelOffset = MARKER_SIDE / 2 + LABEL_SIZE.x / engine::Sprite::DEFAULT_PIXELS_PER_UNIT * LABEL_SCALE / 2;
    // At 100 pixels a unit the label is 2.56 * 0.09 = 0.2304 wide, so the offset is 0.08 + 0.1152
    // = 0.1952, to the left for -1 and to the right for 1. The box's own scale does not change
    // this, since the position is in the marker's space.
    box->transform().SetLocalPosition({marker.labelSide * labelOffset, 0, -0.02f});
    box->transform().SetLocalScale({LABEL_SCALE, LABEL_SCALE, LABEL_SCALE});
    auto* boxRenderer = box->AddComponent<engine::scene3d::SpriteRenderer>();
    boxRenderer->SetSprite(UINodeUtils::LoadSpriteFromResource("laboratory/part-label.png"));
    auto* partBox = box->AddComponent<OperatablePartBox>();
    partBox->selectedSprite = UINodeUtils::LoadSpriteFromResource("laboratory/part-label-selected.png");
    AddLabelText(box, marker.label);
    return part;
}

}  // namespace

MicroscopeModel BuildMicroscopeModel(Node* parent) {
    MicroscopeModel built;
    built.group = Node::Create("MicroscopeGroup", parent);
    Node* model = Node::Create(Room::MICROSCOPE_MODEL_NAME, built.group);
    built.microscope = model->AddComponent<MicroscopeController>();
    BuildBody(model);
    built.nosepiece = BuildNosepiece(model);
    // Both ring sprites go back to the caller, but the markers start with the plain one; the
    // selected one is only passed on.
    built.circle = UINodeUtils::LoadSpriteFromResource("laboratory/part-ring.png");
    built.circleSelected = UINodeUtils::LoadSpriteFromResource("laboratory/part-ring-selected.png");
    for (const PartMarker& marker : PART_MARKERS) {
        built.operatableParts.push_back(BuildPartMarker(model, marker, built));
    }
    return built;
}

// The camera gets no parent and no rotation, so it looks along positive z at a model near the
// origin. Moving the microscope's parent does not take the camera along.
Node* BuildMainCamera() {
    Node* node = Node::Create("Main Camera");
    node->SetTag(engine::scene3d::Camera::MAIN_CAMERA_TAG);
    node->transform().SetPosition(MAIN_CAMERA_POSITION);
    node->AddComponent<engine::scene3d::Camera>()->SetBackgroundColor({0.86f, 0.9f, 0.92f, 1});
    return node;
}

}  // namespace ktplox::scenes
