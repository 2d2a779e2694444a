#pragma once

#include <cstdint>
#include <memory>

#include <glm/vec2.hpp>

#include "app/laboratory/KnobOperationController.h"
#include "app/laboratory/SpecimenInfo.h"
#include "engine/core/Node.h"
#include "engine/core/Task.h"
#include "engine/scene3d/Light.h"
#include "engine/scene3d/SpriteRenderer.h"

namespace ktplox {

class IWidgetsPage;
class SlicePostProcessingEffect;

// The eyepiece's optics, on the eyepiece camera's node: the focus angle
// becomes the blur size of the slice effect, the light buttons and slider
// the light's intensity, the stage controls the slice's place under the
// mask, the magnification the camera's size and the mask's scale. Loads the
// current specimen's slice image into the slice sprite. All arithmetic is in
// single precision: the photo's name records these values. Main thread.
class EyepieceController : public engine::Component {
public:
    struct IntRange {
        int start;
        int length;
    };

    static constexpr float MAX_BLUR_SIZE = 0.2f;
    // Focus degrees around the middle of the travel in which the slice comes into focus.
    static constexpr IntRange BLUR_RANGE{KnobOperationController::MAX_ANGLE / 2 - 15, 30};
    static constexpr float IN_RANGE_BLUR_PERCENT = 0.7f;
    static constexpr float OUT_RANGE_BLUR_STEP =
        MAX_BLUR_SIZE * 0.3f / static_cast<float>((KnobOperationController::MAX_ANGLE - BLUR_RANGE.length) / 2);
    static constexpr float IN_RANGE_BlUR_STEP =
        MAX_BLUR_SIZE * IN_RANGE_BLUR_PERCENT / static_cast<float>(BLUR_RANGE.length / 2);
    // The magnification every reset and an invalid request fall back to.
    static constexpr float FIRST_SCALE_TIMES = 80.0f;
    static constexpr float RESET_LIGHT_INTENSITY = 1.8f;
    static constexpr const char* LOAD_FAILED_TOAST = "加载标本失败，请点击重试";
    static constexpr const char* CAPTURE_SUCCEEDED_TOAST = "标本拍照成功，去晒报告吧";
    static constexpr const char* CAPTURE_FAILED_TOAST = "标本拍照失败";

    // Focus buttons: adds to the focus angle; answers the blur applied.
    float AdjustBlurByAngle(float angle);
    // Focus sliders: sets the focus angle; answers the blur applied.
    float SetBlurAngle(float blurAngle);
    // Light buttons: adds to the light angle, intensity from it.
    void UpdateLight(float angle);
    // Light slider, 0 to 1.
    void UpdateLightScale(float value);
    // Relative stage move; answers the normalised stage position.
    glm::vec2 MoveEyepiece(float x, float y);
    // Absolute stage placement from slider values minus 0.5.
    glm::vec2 MoveEyepieceSlide(float x, float y);
    void SwitchEyepiceScale(float scaleTimes);
    // Centres the stage; with resetAll also the focus (to initAngle), magnification and light.
    void ResetEyepiece(bool resetAll, float initAngle);
    // Shows the specimen's slice image; true when shown. An older load that
    // ends after a newer one started answers true and changes nothing.
    engine::Task<bool> UpdateSpecimen(std::shared_ptr<const SpecimenInfo> specimen, IWidgetsPage* page);
    // Saves a photo of the eyepiece with the focus slider value blurAngle and
    // toasts the outcome; nothing without the blur effect or a current
    // specimen, a failure while no slice is shown. Runs on by itself.
    void CaptureSliceImage(bool manual, float blurAngle);

    float BlurAngle() const { return _blurAngle; }
    float CurrentScaleTimes() const { return _currentScaleTimes; }
    float BlurSliderValue() const;
    float LightSliderValue() const;
    glm::vec2 MaxMovement() const { return _maxMovement; }
    SlicePostProcessingEffect* PostProcessingEffect() const { return _slicePostProcessingEffect; }

    // Light intensity at full light.
    const float MAX_LIGHT_INTENSITY = 2.0f;

    engine::scene3d::SpriteRenderer* sliceSprite = nullptr;
    engine::scene3d::Light* sliceLight = nullptr;
    engine::Node* sliceMask = nullptr;

protected:
    void Start() override;

private:
    engine::Task<bool> LoadSlice(std::shared_ptr<const SpecimenInfo> specimen, IWidgetsPage* page,
                                 std::uint64_t generation);
    engine::Task<void> Capture(float blurAngle);
    // Clamps the focus angle and sets the blur it gives.
    float ApplyBlur();
    void SetLightIntensity(float intensity);
    void UpdateMaxMovement(const engine::Sprite& sprite, float scale);
    // Moves the slice to target unless it leaves the stage; answers the normalised place.
    glm::vec2 PlaceSlice(glm::vec2 target);

    SlicePostProcessingEffect* _slicePostProcessingEffect = nullptr;
    float _blurAngle = 0.0f;
    glm::vec2 _maxMovement{2.5f, 2.5f};
    float _currentScaleTimes = FIRST_SCALE_TIMES;
    float _lightAngle = 0.0f;
    float _sliceMaskInitScale = 5.0f;
    // The newest load; only it may change the slice.
    std::uint64_t _loadGeneration = 0;
    IWidgetsPage* _newestLoadPage = nullptr;
};

}  // namespace ktplox
