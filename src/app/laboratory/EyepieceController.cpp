/*
 * Keeps a focus angle, a light angle and stage limits, and writes what follows from them to the
 * blur material, the light, the slice sprite, the mask and the camera. Buttons and sliders share
 * these values, so one can go on from where the other stopped. Focus input ends in ApplyBlur,
 * light input in SetLightIntensity and stage input in PlaceSlice, whose limits are taken from the
 * slice image once one has loaded. Start has to run before a load, as it reads the mask scale on
 * which both the limits and the magnification build. Loads are numbered so that an outdated one
 * can tell it must not touch the slice.
 */
#include "app/laboratory/EyepieceController.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "app/foundation/AppLogger.h"
#include "app/foundation/BridgeUtils.h"
#include "app/foundation/FormatText.h"
#include "app/laboratory/SlicePostProcessingEffect.h"
#include "app/laboratory/SpecimenManager.h"
#include "app/widgets/IWidgetsPage.h"
#include "engine/core/Log.h"
#include "engine/scene3d/Camera.h"

namespace ktplox {
namespace {

constexpr auto MAX_ANGLE = static_cast<float>(KnobOperationController::MAX_ANGLE);

// sign(value) x min(|value|, 1), sign(0) positive.
float ClampUnit(float value) { return std::copysign(std::min(std::abs(value), 1.0f), value == 0.0f ? 1.0f : value); }

}  // namespace

// Reads the mask's scale before SwitchEyepiceScale first changes it; later scales are multiples of
// this one. Full blur is what focus angle 0 gives, so picture and angle agree from the beginning.
void EyepieceController::Start() {
    if (sliceMask) {
        _sliceMaskInitScale = sliceMask->transform().localScale().x;
    }
    _slicePostProcessingEffect = node().GetComponent<SlicePostProcessingEffect>();
    if (_slicePostProcessingEffect && _slicePostProcessingEffect->PostprocessMaterial) {
        _slicePostProcessingEffect->PostprocessMaterial->SetFloat(SlicePostProcessingEffect::BLUR_SIZE_PROPERTY,
                                                                  MAX_BLUR_SIZE);
    }
}

float EyepieceController::AdjustBlurByAngle(float angle) {
    _blurAngle += angle;
    return ApplyBlur();
}

float EyepieceController::SetBlurAngle(float blurAngle) {
    _blurAngle = blurAngle;
    return ApplyBlur();
}

// Blur falls in two slopes towards the middle: slowly up to 142 degrees, then steeply over the
// next 15. Angle 142 gives 0.2 - 0.06 = 0.14, and angle 157 gives 0.2 - 0.06 - 0.14 = 0, fully
// sharp. Angle 215 folds to 100 and is exactly as blurred as 100.
float EyepieceController::ApplyBlur() {
    _blurAngle = std::clamp(_blurAngle, 0.0f, MAX_ANGLE);
    // The travel folds about its middle: both ends are fully blurred.
    float angle = _blurAngle > static_cast<float>(KnobOperationController::MAX_ANGLE / 2) ? MAX_ANGLE - _blurAngle
                                                                                          : _blurAngle;
    auto rangeStart = static_cast<float>(BLUR_RANGE.start);
    float inside = std::max(angle - rangeStart, 0.0f);
    float outside = angle <= rangeStart ? angle : rangeStart;
    float blur = MAX_BLUR_SIZE - (inside * IN_RANGE_BlUR_STEP + outside * OUT_RANGE_BLUR_STEP);
    // Without the effect the clamped angle is still kept, and the answer is full blur.
    if (!_slicePostProcessingEffect || !_slicePostProcessingEffect->PostprocessMaterial) {
        return MAX_BLUR_SIZE;
    }
    // Folded angles between 157 and 158 would otherwise give a blur slightly below 0.
    blur = std::clamp(blur, 0.0f, MAX_BLUR_SIZE);
    _slicePostProcessingEffect->PostprocessMaterial->SetFloat(SlicePostProcessingEffect::BLUR_SIZE_PROPERTY, blur);
    return blur;
}

void EyepieceController::UpdateLight(float angle) {
    _lightAngle += angle;
    SetLightIntensity(std::clamp(_lightAngle / MAX_ANGLE, 0.0f, 1.0f) * MAX_LIGHT_INTENSITY);
}

// A slider value of 0.5 stores 157.5 degrees and sets intensity 1.0.
void EyepieceController::UpdateLightScale(float value) {
    float share = std::clamp(value, 0.0f, 1.0f);
    // The buttons go on from the light the slider set.
    _lightAngle = share * MAX_ANGLE;
    SetLightIntensity(share * MAX_LIGHT_INTENSITY);
}

void EyepieceController::SetLightIntensity(float intensity) {
    if (sliceLight) {
        sliceLight->SetIntensity(intensity);
    }
}

float EyepieceController::BlurSliderValue() const { return std::abs(_blurAngle) / MAX_ANGLE; }

// Read back from the light itself, so after a full reset it gives 1.8 / 2 = 0.9.
float EyepieceController::LightSliderValue() const {
    return sliceLight ? sliceLight->intensity() / MAX_LIGHT_INTENSITY : 0.0f;
}

void EyepieceController::UpdateMaxMovement(const engine::Sprite& sprite, float scale) {
    float perUnit = sprite.PixelsPerUnit();
    glm::vec2 size{sprite.TextureRect().width, sprite.TextureRect().height};
    // Half of what the image exceeds the mask by, in units: 1000 pixels at 100 per unit under a
    // mask of 5 leave (1000 - 500) / 2 / 100 = 2.5 either way.
    glm::vec2 extent = (size - perUnit * _sliceMaskInitScale * scale) * 0.5f / perUnit;
    // An image no larger than the mask cannot move on that axis.
    _maxMovement = glm::max(extent, glm::vec2{0.0f, 0.0f});
    AppLogger::Default().Verbose(FormatText("update slice max movement: ({0}, {1})", _maxMovement.x, _maxMovement.y));
}

glm::vec2 EyepieceController::PlaceSlice(glm::vec2 target) {
    glm::vec2 normalised{0.0f, 0.0f};
    for (int axis = 0; axis < 2; ++axis) {
        // An axis without room is pinned to 0, which avoids a division by zero and still lets the
        // other axis move.
        if (_maxMovement[axis] <= 0.0f) {
            target[axis] = 0.0f;
        } else {
            normalised[axis] = target[axis] / _maxMovement[axis];
        }
    }
    // One axis past its limit stops the move on both: with limits of 2.5, target (3, 1) leaves the
    // slice where it is and answers (1, 0.4).
    if (std::abs(target.x) > _maxMovement.x || std::abs(target.y) > _maxMovement.y) {
        return {ClampUnit(normalised.x), ClampUnit(normalised.y)};
    }
    auto& transform = sliceSprite->node().transform();
    transform.SetLocalPosition({target.x, target.y, transform.localPosition().z});
    return normalised;
}

glm::vec2 EyepieceController::MoveEyepiece(float x, float y) {
    if (!sliceSprite || !sliceSprite->sprite()) {
        return {0.0f, 0.0f};
    }
    glm::vec3 position = sliceSprite->node().transform().localPosition();
    return PlaceSlice(glm::vec2{position.x, position.y} + glm::vec2{x, y});
}

glm::vec2 EyepieceController::MoveEyepieceSlide(float x, float y) {
    if (!sliceSprite || !sliceSprite->sprite()) {
        return {0.0f, 0.0f};
    }
    glm::vec3 position = sliceSprite->node().transform().localPosition();
    glm::vec2 target{position.x, position.y};
    glm::vec2 values{x, y};
    // A value of 0.25 puts the slice at half its limit, 1.25 of 2.5; an axis whose value lies
    // outside -0.5 to 0.5 keeps its place.
    for (int axis = 0; axis < 2; ++axis) {
        if (std::abs(values[axis]) <= 0.5f) {
            target[axis] = _maxMovement[axis] * values[axis] * 2.0f;
        }
    }
    return PlaceSlice(target);
}

void EyepieceController::SwitchEyepiceScale(float scaleTimes) {
    const auto& specimen = SpecimenManager::Manager().CurrentSpecimen();
    if (!specimen) {
        return;
    }
    _currentScaleTimes = scaleTimes > 0.0f ? scaleTimes : FIRST_SCALE_TIMES;
    // An imageScale of 80 viewed at 160 gives 0.5; with an initial mask scale of 5 the camera size
    // becomes 1.25 and the mask scale 2.5, so view and mask shrink together.
    float ratio = static_cast<float>(specimen->imageScale) / _currentScaleTimes;
    AppLogger::Default().Info(FormatText("switch scale: {0}", ratio));
    auto* camera = node().GetComponent<engine::scene3d::Camera>();
    if (!camera) {
        return;
    }
    camera->SetOrthographicSize(ratio * _sliceMaskInitScale * 0.5f);
    if (sliceMask) {
        float scale = _sliceMaskInitScale * ratio;
        sliceMask->transform().SetLocalScale({scale, scale, scale});
    }
}

void EyepieceController::ResetEyepiece(bool resetAll, float initAngle) {
    engine::Log::Info("Reset Eyepiece");
    if (sliceSprite) {
        sliceSprite->node().transform().SetLocalPosition({0.0f, 0.0f, 0.0f});
    }
    if (!resetAll) {
        return;
    }
    SetBlurAngle(initAngle);
    SwitchEyepiceScale(FIRST_SCALE_TIMES);
    // The light buttons go on from the light a reset shows.
    _lightAngle = RESET_LIGHT_INTENSITY / MAX_LIGHT_INTENSITY * MAX_ANGLE;
    SetLightIntensity(RESET_LIGHT_INTENSITY);
}

engine::Task<bool> EyepieceController::UpdateSpecimen(std::shared_ptr<const SpecimenInfo> specimen,
                                                      IWidgetsPage* page) {
    // The number goes up before the load begins, so a load still waiting is outdated from this
    // call on.
    return StartTask(LoadSlice(std::move(specimen), page, ++_loadGeneration));
}

engine::Task<bool> EyepieceController::LoadSlice(std::shared_ptr<const SpecimenInfo> specimen, IWidgetsPage* page,
                                                 std::uint64_t generation) {
    if (!sliceSprite) {
        co_return true;
    }
    _newestLoadPage = page;
    if (page) {
        page->ShowLoading();
    }
    // The empty sprite also makes Capture refuse while the load runs.
    sliceSprite->SetSprite(nullptr);
    auto newest = [this, generation] { return generation == _loadGeneration; };
    // A newer load showing the same page's overlay keeps it.
    auto hideOverlay = [&] {
        if (page && (newest() || page != _newestLoadPage)) {
            page->HideLoading();
        }
    };
    std::shared_ptr<engine::Sprite> sprite;
    std::exception_ptr failure;
    // The failure is held back so that the overlay comes down before it is passed on; an outdated
    // load rethrows too.
    try {
        sprite = co_await specimen->GetSliceImageAsync();
    } catch (...) {
        failure = std::current_exception();
    }
    hideOverlay();
    if (failure) {
        std::rethrow_exception(failure);
    }
    if (!newest()) {
        co_return true;
    }
    if (!sprite) {
        BridgeUtils::ShowToast(LOAD_FAILED_TOAST);
        co_return false;
    }
    UpdateMaxMovement(*sprite, 1.0f);
    sliceSprite->SetSprite(std::move(sprite));
    // The new specimen may have another imageScale, so the kept magnification needs a new ratio.
    SwitchEyepiceScale(_currentScaleTimes);
    co_return true;
}

void EyepieceController::CaptureSliceImage(bool, float blurAngle) { StartTask(Capture(blurAngle)); }

engine::Task<void> EyepieceController::Capture(float blurAngle) {
    if (!_slicePostProcessingEffect || !SpecimenManager::Manager().CurrentSpecimen()) {
        co_return;
    }
    // While loading or after a failed load the eyepiece is empty: no photo of that.
    if (!sliceSprite || !sliceSprite->sprite()) {
        AppLogger::Default().Error("capture slice image refused: no slice is shown");
        BridgeUtils::ShowToast(CAPTURE_FAILED_TOAST);
        co_return;
    }
    // Place and light are read before the wait below, so later stage or light changes do not alter
    // the values handed to the photo.
    glm::vec3 place = sliceSprite->node().transform().localPosition();
    glm::vec2 slice{place.x, place.y};
    float intensity = sliceLight ? sliceLight->intensity() : 0.0f;
    float light = std::min(1.0f, std::max(intensity / MAX_LIGHT_INTENSITY, 0.0f));
    // An axis the slice cannot move on counts as centred.
    glm::vec2 position{0.0f, 0.0f};
    for (int axis = 0; axis < 2; ++axis) {
        if (_maxMovement[axis] > 0.0f) {
            position[axis] = slice[axis] / _maxMovement[axis];
        }
    }
    // Distance is the offset as a share of the way to a corner: offset (1.5, 2) with limits of 2.5
    // gives 2.5 / 3.54, about 0.71.
    float reach = std::sqrt(_maxMovement.x * _maxMovement.x + _maxMovement.y * _maxMovement.y);
    float distance = reach > 0.0f ? std::min(std::sqrt(slice.x * slice.x + slice.y * slice.y) / reach, 1.0f) : 0.0f;
    auto capturing = _slicePostProcessingEffect->CaptureSliceImage(blurAngle, position, distance, light);
    std::string path = co_await capturing;
    // An empty path is how the effect reports a failed photo.
    BridgeUtils::ShowToast(path.empty() ? CAPTURE_FAILED_TOAST : CAPTURE_SUCCEEDED_TOAST);
}

}  // namespace ktplox
