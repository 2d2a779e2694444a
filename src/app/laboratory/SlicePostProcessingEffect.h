#pragma once

#include <memory>
#include <optional>
#include <string>

#include <glm/vec2.hpp>

#include "engine/core/Task.h"
#include "engine/media/RenderTexture.h"

#include "engine/render/GaussianBlur.h"
#include "engine/scene3d/Material.h"
#include "engine/scene3d/PostProcessEffect.h"

namespace ktplox {

// The eyepiece camera's blur: every drawn picture goes through pass 0 and
// then pass 1 of the material, whose "_BlurSize" the eyepiece sets. Saves
// the slice texture as a photo whose name records the microscope's settings,
// and reads those settings back from a photo's name.
class SlicePostProcessingEffect : public engine::scene3d::PostProcessEffect {
public:
    // The settings a photo's name carries: a (focus), b (blur), d (stage
    // distance) and l (light) as 0 to 1000 or "", and the stage position
    // from -1 to 1 on each axis when it is readable.
    struct ImageParameters {
        std::string a;
        std::string b;
        std::string d;
        std::string l;
        std::optional<glm::vec2> p;
    };

    static constexpr const char* IMAGE_NAME_FORMAT = "image-{0}-{1}x{2}-{3}-a{4}-b{5}-d{6}-l{7}-p{8}x{9}.png";

    static constexpr const char* BLUR_SIZE_PROPERTY = engine::render::GaussianBlur::BLUR_SIZE_PROPERTY;
    // The slice texture's side; the camera's viewport covers it.
    static constexpr int SLICE_TEXTURE_SIDE = 513;

    void OnRenderImage(const engine::Texture2D& source, engine::Texture2D& destination) override;
    std::uint64_t SettingsVersion() const override;

    // Saves the camera's target texture in the current user's photo
    // directory; the full path, or "" when nothing was saved (the reason is
    // logged). blurAngle is the focus slider value, position the stage place
    // over its extent on each axis, distance and light shares from 0 to 1.
    engine::Task<std::string> CaptureSliceImage(float blurAngle, glm::vec2 position, float distance, float light);

    // The specimen id of a photo's path; "" when the name has none.
    static std::string ParseImageSpecimentID(const std::string& imageFilePath);
    // Never fails: malformed pieces give "" and no position.
    static ImageParameters ParseImageParameters(const std::string& imageFilePath);
    // The photo's file name for these settings at a Unix time in milliseconds (local time).
    static std::string ImageFileName(const std::string& specimenId, int width, int height,
                                     std::int64_t unixMilliseconds, float blurAngle, float blurShare,
                                     glm::vec2 position, float distance, float light);

    std::shared_ptr<engine::scene3d::Material> PostprocessMaterial;

protected:
    void Start() override;
};

}  // namespace ktplox
