#include "app/laboratory/SlicePostProcessingEffect.h"

#include <algorithm>

#include "engine/render/Graphics.h"
#include "engine/scene3d/Camera.h"

namespace ktplox {

void SlicePostProcessingEffect::Start() {
    if (auto* camera = node().GetComponent<engine::scene3d::Camera>()) {
        constexpr auto side = static_cast<float>(SLICE_TEXTURE_SIDE);
        camera->SetPixelRect({0.0f, 0.0f, side, side});
    }
}

void SlicePostProcessingEffect::OnRenderImage(const engine::Texture2D& source, engine::Texture2D& destination) {
    using engine::render::Graphics;
    if (!PostprocessMaterial) {
        std::ranges::copy(source.Pixels(), destination.Pixels().begin());
        return;
    }
    auto between = Graphics::GetTemporary(source.Width(), source.Height());
    Graphics::Blit(source, *between, *PostprocessMaterial, 0);
    Graphics::Blit(*between, destination, *PostprocessMaterial, 1);
    Graphics::ReleaseTemporary(std::move(between));
}

std::uint64_t SlicePostProcessingEffect::SettingsVersion() const {
    return PostprocessMaterial ? PostprocessMaterial->Version() : 0;
}

}  // namespace ktplox
