/*
 * Keeps camera target textures up to date while skipping pictures that would come out the same.
 * Each frame, RenderFrame walks the cameras, carries over the state kept for each one and lets
 * Impl::Render choose between two paths. A camera that EyepieceOf recognises is compared by its
 * collected inputs, whatever else changed in the scene; another camera relies on the global change
 * counter. The kept state holds the last inputs and the buffers for the effects, so it has to
 * follow its camera from frame to frame.
 */
#include "engine/render/TextureCameraRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

#include "engine/core/ChangeCounter.h"
#include "engine/render/EyepieceRasterizer.h"
#include "engine/render/SceneRasterizer.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/Light.h"
#include "engine/scene3d/MeshRenderer.h"
#include "engine/scene3d/PostProcessEffect.h"
#include "engine/scene3d/SpriteMask.h"
#include "engine/scene3d/SpriteRenderer.h"
#include "engine/ui/Canvas.h"

namespace engine::render {
namespace {

template <typename T>
std::vector<T*> EnabledUnder(const Node& node) {
    std::vector<T*> found;
    for (T* component : node.GetComponentsInChildren<T>()) {
        if (component->enabled()) {
            found.push_back(component);
        }
    }
    return found;
}

std::vector<scene3d::PostProcessEffect*> EffectsOf(const scene3d::Camera& camera) {
    std::vector<scene3d::PostProcessEffect*> effects;
    for (auto* effect : camera.node().GetComponents<scene3d::PostProcessEffect>()) {
        if (effect->isActiveAndEnabled()) {
            effects.push_back(effect);
        }
    }
    return effects;
}

// Everything an eyepiece picture depends on; equal inputs, equal pictures.
struct EyepieceInputs {
    const Sprite* sprite = nullptr;
    const Texture2D* spriteTexture = nullptr;
    // Catches new pixels in the same texture, which the pointers alone would not show.
    std::uint64_t spriteContent = 0;
    EyepieceView view;
    Rect viewport;
    const Texture2D* target = nullptr;
    std::vector<std::uint64_t> effectSettings;

    // view.sprite is not compared because EyepieceOf sets it from the same pointer as sprite.
    // Floats are compared exactly, so the smallest movement counts as a change.
    bool operator==(const EyepieceInputs& other) const {
        return sprite == other.sprite && spriteTexture == other.spriteTexture &&
               spriteContent == other.spriteContent && view.spriteOffset == other.view.spriteOffset &&
               view.viewHeight == other.view.viewHeight && view.maskDiameter == other.view.maskDiameter &&
               view.lightIntensity == other.view.lightIntensity && viewport.x == other.viewport.x &&
               viewport.y == other.viewport.y && viewport.width == other.viewport.width &&
               viewport.height == other.viewport.height && target == other.target &&
               effectSettings == other.effectSettings;
    }
};

bool Unrotated(const scene3d::Camera& camera) {
    glm::quat rotation = camera.node().transform().rotation();
    // w is the cosine of half the angle, so this allows a turn of about half a degree. The
    // absolute value is needed because a quaternion and its negative are the same rotation.
    return std::abs(rotation.w) > 0.99999f;
}

// The eyepiece inputs, when the camera is an eyepiece filming its whole target.
std::optional<EyepieceInputs> EyepieceOf(const scene3d::Camera& camera, const Texture2D& target) {
    const Node* rig = camera.node().parent();
    if (!rig || !camera.orthographic() || !Unrotated(camera)) {
        return std::nullopt;
    }
    auto sprites = EnabledUnder<scene3d::SpriteRenderer>(*rig);
    auto masks = EnabledUnder<scene3d::SpriteMask>(*rig);
    auto lights = EnabledUnder<scene3d::Light>(*rig);
    // Another sprite, mask, light, mesh or canvas under the rig would not be part of the eyepiece
    // inputs, so such a rig takes the general path.
    if (sprites.size() != 1 || masks.size() != 1 || lights.size() != 1 || !masks[0]->sprite() ||
        sprites[0]->maskInteraction() != scene3d::SpriteRenderer::MaskInteraction::VisibleInsideMask ||
        !EnabledUnder<scene3d::MeshRenderer>(*rig).empty() || !EnabledUnder<ui::Canvas>(*rig).empty()) {
        return std::nullopt;
    }
    Rect viewport = camera.pixelRect();
    // Rounded to whole pixels, so float noise in the rectangle does not disqualify a camera that
    // covers its target.
    if (std::lround(viewport.x) != 0 || std::lround(viewport.y) != 0 ||
        std::lround(viewport.width) != target.Width() || std::lround(viewport.height) != target.Height()) {
        return std::nullopt;
    }
    EyepieceInputs inputs;
    const auto& sprite = sprites[0]->sprite();
    // A renderer without a sprite still counts as an eyepiece; the pointers then stay null and the
    // content version 0.
    if (sprite) {
        inputs.sprite = sprite.get();
        inputs.spriteTexture = sprite->Texture().get();
        inputs.spriteContent = sprite->Texture()->ContentVersion();
    }
    glm::vec3 offset = sprites[0]->node().transform().position() - camera.node().transform().position();
    const Node& mask = masks[0]->node();
    // The orthographic size is half the view's height, hence the doubling: size 5 gives a view 10
    // high. The mask's diameter comes from its width alone, so a sprite 2 wide at local scale 1.5
    // gives 3.
    inputs.view = {inputs.sprite, {offset.x, offset.y}, 2.0f * camera.orthographicSize(),
                   masks[0]->sprite()->Size().x * mask.transform().localScale().x, lights[0]->intensity()};
    inputs.viewport = viewport;
    inputs.target = &target;
    for (const auto* effect : EffectsOf(camera)) {
        // Switching a single effect on or off changes the length of this list, which is enough to
        // force a redraw.
        inputs.effectSettings.push_back(effect->SettingsVersion());
    }
    return inputs;
}

// Copies as many bytes as the source holds, so both textures must have the same size; Buffer
// ensures that for the effect pictures.
void CopyPixels(const Texture2D& source, Texture2D& destination) {
    std::memcpy(destination.Pixels().data(), source.Pixels().data(), source.Pixels().size());
}

}  // namespace

struct TextureCameraRenderer::Impl {
    explicit Impl(int rasterThreads) : rasterizer(rasterThreads) {}

    struct CameraState {
        // Needed by the general path, which leaves drawn empty and could not tell otherwise that a
        // first picture exists.
        bool drawnOnce = false;
        // The inputs of the last eyepiece picture.
        std::optional<EyepieceInputs> drawn;
        // Two pictures the effects pass between them.
        std::unique_ptr<Texture2D> picture;
        std::unique_ptr<Texture2D> processed;
    };

    SceneRasterizer rasterizer;
    std::map<const scene3d::Camera*, CameraState> states;
    std::uint64_t drawnAtChange = 0;
    std::uint64_t drawCount = 0;

    // Allocates only when there is no buffer yet or the size differs; a reused buffer still holds
    // its earlier pixels.
    static Texture2D& Buffer(std::unique_ptr<Texture2D>& buffer, const Texture2D& like) {
        if (!buffer || buffer->Width() != like.Width() || buffer->Height() != like.Height()) {
            buffer = std::make_unique<Texture2D>(like.Width(), like.Height());
        }
        return *buffer;
    }

    static void DrawEyepiece(const scene3d::Camera& camera, const EyepieceInputs& inputs, CameraState& state,
                             Texture2D& target) {
        auto effects = EffectsOf(camera);
        if (effects.empty()) {
            // Without effects the picture goes straight into the target, and no buffers are
            // allocated.
            EyepieceRasterizer::Draw(inputs.view, target);
            return;
        }
        Texture2D* from = &Buffer(state.picture, target);
        Texture2D* into = &Buffer(state.processed, target);
        EyepieceRasterizer::Draw(inputs.view, *from);
        for (auto* effect : effects) {
            effect->OnRenderImage(*from, *into);
            // After the swap, from is the newest picture. With two effects the data goes picture,
            // processed, picture, and the copy below takes picture.
            std::swap(from, into);
        }
        CopyPixels(*from, target);
    }

    void Render(const scene3d::Camera& camera, CameraState& state, bool sceneChanged) {
        Texture2D& target = camera.targetTexture()->Surface();
        auto eyepiece = EyepieceOf(camera, target);
        if (eyepiece) {
            // An empty drawn never equals a filled eyepiece, so the first picture is always drawn.
            // sceneChanged plays no part here.
            if (state.drawn == eyepiece) {
                return;
            }
            DrawEyepiece(camera, *eyepiece, state, target);
            state.drawn = std::move(eyepiece);
        } else {
            if (state.drawnOnce && !sceneChanged) {
                return;
            }
            // The target now gets a general picture, so if the camera becomes an eyepiece again,
            // even with the old inputs, it must be redrawn.
            state.drawn.reset();
            rasterizer.Render(camera, target);
        }
        state.drawnOnce = true;
        ++drawCount;
    }
};

TextureCameraRenderer::TextureCameraRenderer(int rasterThreads) : _impl(std::make_unique<Impl>(rasterThreads)) {}

TextureCameraRenderer::~TextureCameraRenderer() = default;

void TextureCameraRenderer::RenderFrame() {
    bool sceneChanged = ChangeCounter::Value() != _impl->drawnAtChange;
    // Cameras no longer filming into a texture lose what was kept for them.
    std::map<const scene3d::Camera*, Impl::CameraState> states;
    for (const scene3d::Camera* camera : scene3d::Camera::allCameras()) {
        if (!camera->targetTexture()) {
            continue;
        }
        auto found = _impl->states.find(camera);
        // Extracting moves the map node with its buffers instead of copying it. A camera not seen
        // before gets a fresh state, whose drawnOnce is false and so forces a first picture.
        auto& state = found == _impl->states.end() ? states[camera] : states.insert(_impl->states.extract(found)).position->second;
        _impl->Render(*camera, state, sceneChanged);
    }
    _impl->states = std::move(states);
    // Read again after drawing, so counter moves made while the cameras were drawn do not cause a
    // redraw next frame.
    _impl->drawnAtChange = ChangeCounter::Value();
}

std::uint64_t TextureCameraRenderer::DrawCount() const { return _impl->drawCount; }

}  // namespace engine::render
