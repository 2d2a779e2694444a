#pragma once

#include <cstdint>
#include <memory>

#include "app/laboratory/SpecimenInfo.h"
#include "engine/core/Event.h"
#include "engine/core/Node.h"
#include "engine/core/Task.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/Light.h"
#include "engine/ui/Button.h"

namespace ktplox {

class EyepieceController;
class SwitchSpecimenGuide;

// On the observatory room's node: keeps the current specimen's slice in the
// eyepiece, at start, on every specimen change and on the retry button,
// which shows after a failed load. Main thread.
class SpecimenController : public engine::Component {
public:
    void UpdateSliceActive(bool active);
    float CurrentScaleTimes() const;
    void UpdateSliceScaleTimes(float scaleTimes);

    engine::Node* slicePanel = nullptr;
    engine::scene3d::Camera* eyepieceCamera = nullptr;
    engine::scene3d::Light* sliceLight = nullptr;
    engine::ui::Button* reloadSliceImageButton = nullptr;
    // Found on eyepieceCamera's node when enabled, unless set.
    EyepieceController* _eyepieceController = nullptr;

protected:
    void OnEnable() override;
    void Start() override;
    void OnDestroy() override;

private:
    void FindEyepiece();
    void ShowSpecimen(std::shared_ptr<const SpecimenInfo> specimen);
    engine::Task<void> LoadSpecimen(std::shared_ptr<const SpecimenInfo> specimen, std::uint64_t generation);
    void SetReloadButtonActive(bool active);

    SwitchSpecimenGuide* _experimentGuideController = nullptr;
    engine::Event<std::shared_ptr<const SpecimenInfo>>::Subscription _specimenChanged = 0;
    // Only the newest load's answer shows or hides the retry button.
    std::uint64_t _loadGeneration = 0;
};

}  // namespace ktplox
