#pragma once

#include <memory>

#include "engine/render/GaussianBlur.h"
#include "engine/scene3d/Material.h"
#include "engine/scene3d/PostProcessEffect.h"

namespace ktplox {

// The eyepiece camera's blur: every drawn picture goes through pass 0 and
// then pass 1 of the material, whose "_BlurSize" the eyepiece sets.
class SlicePostProcessingEffect : public engine::scene3d::PostProcessEffect {
public:
    static constexpr const char* BLUR_SIZE_PROPERTY = engine::render::GaussianBlur::BLUR_SIZE_PROPERTY;
    // The slice texture's side; the camera's viewport covers it.
    static constexpr int SLICE_TEXTURE_SIDE = 513;

    void OnRenderImage(const engine::Texture2D& source, engine::Texture2D& destination) override;
    std::uint64_t SettingsVersion() const override;

    std::shared_ptr<engine::scene3d::Material> PostprocessMaterial;

protected:
    void Start() override;
};

}  // namespace ktplox
