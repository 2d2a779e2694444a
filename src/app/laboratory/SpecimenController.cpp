#include "app/laboratory/SpecimenController.h"

#include "app/foundation/AppInstance.h"
#include "app/laboratory/BaseLaboratoryController.h"
#include "app/laboratory/EyepieceController.h"
#include "app/laboratory/SpecimenManager.h"
#include "app/laboratory/SwitchSpecimenGuide.h"

namespace ktplox {

void SpecimenController::OnEnable() { FindEyepiece(); }

void SpecimenController::FindEyepiece() {
    if (!_eyepieceController && eyepieceCamera) {
        _eyepieceController = eyepieceCamera->node().GetComponent<EyepieceController>();
    }
}

void SpecimenController::Start() {
    // A builder sets the camera after the component was enabled.
    FindEyepiece();
    _experimentGuideController = node().GetComponent<SwitchSpecimenGuide>();
    auto& manager = SpecimenManager::Manager();
    ShowSpecimen(manager.CurrentSpecimen());
    _specimenChanged = manager.onCurrentSpecimentChanged.Add(
        [this](const std::shared_ptr<const SpecimenInfo>& specimen) { ShowSpecimen(specimen); });
    SetReloadButtonActive(false);
    if (reloadSliceImageButton) {
        reloadSliceImageButton->onClick.AddListener(
            [this] { ShowSpecimen(SpecimenManager::Manager().CurrentSpecimen()); });
    }
}

void SpecimenController::OnDestroy() {
    if (_specimenChanged != 0) {
        SpecimenManager::Manager().onCurrentSpecimentChanged.Remove(_specimenChanged);
    }
}

void SpecimenController::UpdateSliceActive(bool active) {
    if (slicePanel) {
        slicePanel->SetActive(active);
    }
}

float SpecimenController::CurrentScaleTimes() const {
    return _eyepieceController ? _eyepieceController->CurrentScaleTimes() : EyepieceController::FIRST_SCALE_TIMES;
}

void SpecimenController::UpdateSliceScaleTimes(float scaleTimes) {
    if (_eyepieceController) {
        _eyepieceController->SwitchEyepiceScale(scaleTimes);
    }
}

void SpecimenController::SetReloadButtonActive(bool active) {
    if (reloadSliceImageButton) {
        reloadSliceImageButton->node().SetActive(active);
    }
}

void SpecimenController::ShowSpecimen(std::shared_ptr<const SpecimenInfo> specimen) {
    if (_experimentGuideController) {
        _experimentGuideController->ResetSwitchSpecimenGuide();
    }
    SetReloadButtonActive(false);
    if (!specimen || !_eyepieceController) {
        return;
    }
    StartTask(LoadSpecimen(std::move(specimen), ++_loadGeneration));
}

engine::Task<void> SpecimenController::LoadSpecimen(std::shared_ptr<const SpecimenInfo> specimen,
                                                    std::uint64_t generation) {
    bool guideShowing = _experimentGuideController && _experimentGuideController->IsGuideDialogShowing();
    IWidgetsPage* page = nullptr;
    if (!guideShowing && !AppInstance::NeedShowGuide()) {
        page = node().GetComponent<BaseLaboratoryController>();
    }
    bool shown = co_await _eyepieceController->UpdateSpecimen(std::move(specimen), page);
    if (generation != _loadGeneration) {
        co_return;
    }
    SetReloadButtonActive(!shown);
    if (shown && _experimentGuideController) {
        _experimentGuideController->RecoutShowSwitchSpecimenGuide();
    }
}

}  // namespace ktplox
