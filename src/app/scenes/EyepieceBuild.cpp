/*
 * Renders the specimen into a texture and shows that texture as a round picture in the UI.
 * BuildEyepieceRig sets up a camera, a sprite, a circular mask and a light in the 3-D scene;
 * BuildSlicePanel builds the UI side, clipped by a mask of its own. The two share no nodes and are
 * linked only by the render texture, so both must get the same one for the panel to show what the
 * rig films. CircleSprite supplies the disc for both masks.
 */
#include "app/scenes/EyepieceBuild.h"

#include "app/laboratory/EyepieceController.h"
#include "app/laboratory/SlicePostProcessingEffect.h"
#include "app/scenes/UIBuild.h"
#include "engine/render/GaussianBlur.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/Light.h"
#include "engine/scene3d/SpriteMask.h"
#include "engine/scene3d/SpriteRenderer.h"
#include "engine/ui/Mask.h"

namespace ktplox::scenes {
namespace {

using engine::Node;

constexpr int CIRCLE_SIDE = 256;
constexpr float SLICE_MASK_SCALE = 5.0f;
// Orthographic size is half the view's height, so the camera sees 5 units from top to bottom. That
// equals the mask's diameter, one unit scaled by 5, and the circle just touches the upper and
// lower edges. Change this together with SLICE_MASK_SCALE.
constexpr float EYEPIECE_ORTHOGRAPHIC_SIZE = 2.5f;
constexpr float SLICE_LIGHT_INTENSITY = 1.8f;
constexpr glm::vec2 SLICE_VIEW_SIZE{900, 900};

// A white disc on clear, CIRCLE_SIDE texels across and one unit across.
std::shared_ptr<engine::Sprite> CircleSprite() {
    auto texture = std::make_shared<engine::Texture2D>(CIRCLE_SIDE, CIRCLE_SIDE);
    constexpr float radius = CIRCLE_SIDE / 2.0f;
    for (int y = 0; y < CIRCLE_SIDE; ++y) {
        for (int x = 0; x < CIRCLE_SIDE; ++x) {
            // Adding 0.5 measures from the texel's centre, so the disc is symmetric: the offsets
            // run from -127.5 to 127.5. Texel (0, 127) gives 16256.5, within the squared radius of
            // 16384, and is opaque; the corner gives 32512.5 and is clear.
            float dx = static_cast<float>(x) + 0.5f - radius;
            float dy = static_cast<float>(y) + 0.5f - radius;
            std::uint8_t alpha = dx * dx + dy * dy <= radius * radius ? 255 : 0;
            texture->SetPixel(x, y, {255, 255, 255, alpha});
        }
    }
    return engine::Sprite::Create(texture, {0, 0, CIRCLE_SIDE, CIRCLE_SIDE}, {0.5f, 0.5f},
                                  static_cast<float>(CIRCLE_SIDE));
}

}  // namespace

EyepieceRig BuildEyepieceRig(std::shared_ptr<engine::RenderTexture> sliceTexture) {
    Node* root = Node::Create("EyepieceRig");
    root->transform().SetPosition({EYEPIECE_RIG_X, 0.0f, 0.0f});

    Node* cameraNode = Node::Create("EyepieceCamera", root);
    cameraNode->transform().SetLocalPosition({0.0f, 0.0f, -10.0f});
    auto* camera = cameraNode->AddComponent<engine::scene3d::Camera>();
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(EYEPIECE_ORTHOGRAPHIC_SIZE);
    camera->SetBackgroundColor(engine::Color::Black());
    // The pointer is moved away, so the parameter must not be used below this line.
    camera->SetTargetTexture(std::move(sliceTexture));
    auto* effect = cameraNode->AddComponent<SlicePostProcessingEffect>();
    effect->PostprocessMaterial = engine::render::GaussianBlur::CreateMaterial();
    auto* eyepiece = cameraNode->AddComponent<EyepieceController>();

    auto* sprite = Node::Create("SliceSprite", root)->AddComponent<engine::scene3d::SpriteRenderer>();
    sprite->SetMaskInteraction(engine::scene3d::SpriteRenderer::MaskInteraction::VisibleInsideMask);
    Node* mask = Node::Create("SliceMask", root);
    mask->AddComponent<engine::scene3d::SpriteMask>()->SetSprite(CircleSprite());
    mask->transform().SetLocalScale({SLICE_MASK_SCALE, SLICE_MASK_SCALE, SLICE_MASK_SCALE});
    auto* light = Node::Create("SliceLight", root)->AddComponent<engine::scene3d::Light>();
    light->SetIntensity(SLICE_LIGHT_INTENSITY);

    // The controller is added to the camera's node before the sprite, mask and light exist, so its
    // references are filled in at the end.
    eyepiece->sliceSprite = sprite;
    eyepiece->sliceMask = mask;
    eyepiece->sliceLight = light;
    return {root, camera, eyepiece};
}

SlicePanel BuildSlicePanel(Node* parent, const std::shared_ptr<engine::RenderTexture>& sliceTexture) {
    Node* panel = AddStretched("SlicePanel", parent);
    // This must stay the same text as GUIDE_SLICE_TAG in ExperimentGuideLayer.h, which tags the
    // matching step's text.
    panel->SetTag("GuideSlice");
    Node* target = AddRect("SliceRenderTarget", panel, SLICE_VIEW_SIZE);
    Node* mask = AddStretched("Mask", target);
    AddImage(*mask, engine::ui::Color::White())->sprite = CircleSprite();
    // The disc only gives the mask its shape; it is not drawn itself, but the image below it is
    // still clipped to the circle.
    mask->AddComponent<engine::ui::Mask>()->showMaskGraphic = false;
    Node* imageNode = AddStretched("SliceTargetImage", mask);
    auto* image = imageNode->AddComponent<engine::ui::RawImage>();
    // With a null texture the image starts empty, and its texture has to be set once the render
    // texture exists.
    image->texture = sliceTexture ? sliceTexture->SurfaceTexture() : nullptr;
    // The button's upper edge is at -500, 50 below the lower edge of the 900-high view.
    auto* reload = AddButton("ReloadSliceImageButton", panel, "重新加载", {360, 120}, {0, -560},
                             rgb(0.12f, 0.62f, 0.45f));
    reload->node().SetActive(false);
    return {panel, image, reload};
}

}  // namespace ktplox::scenes
