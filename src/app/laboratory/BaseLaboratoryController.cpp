#include "app/laboratory/BaseLaboratoryController.h"

#include "app/foundation/SceneNavigationUtils.h"
#include "app/widgets/MessageBoxController.h"
#include "app/widgets/WidgetsController.h"

namespace ktplox {
namespace {

void LeaveLaboratory() {
    SceneNavigationUtils::LoadStartupScene(SceneNavigationUtils::StartupMode::FromLaboratoryScene);
}

}  // namespace

void BaseLaboratoryController::Start() {
    _widgetsController = node().GetComponent<WidgetsController>();
    if (_widgetsController) {
        _backSubscription = _widgetsController->onBackPressed.Add([this] { return OnBackToStarupSceneClick(); });
    }
    _specimenSubscription = SpecimenManager::Manager().onCurrentSpecimentChanged.Add(
        [this](const SpecimenManager::Specimen& specimen) { UpdateCurrentSpecimen(specimen); });
    if (messageBox) {
        messageBox->node().SetActive(false);
    }
    UpdateCurrentSpecimen(SpecimenManager::Manager().CurrentSpecimen());
    // An overlay asked for before the start stays.
    if (loadingDialog && !_isLoading) {
        loadingDialog->SetActive(false);
    }
}

void BaseLaboratoryController::OnDestroy() {
    if (_widgetsController) {
        _widgetsController->onBackPressed.Remove(_backSubscription);
    }
    SpecimenManager::Manager().onCurrentSpecimentChanged.Remove(_specimenSubscription);
}

void BaseLaboratoryController::ShowLoading() {
    if (loadingDialog) {
        loadingDialog->SetActive(true);
        _isLoading = true;
    }
}

void BaseLaboratoryController::HideLoading() {
    if (loadingDialog) {
        loadingDialog->SetActive(false);
        _isLoading = false;
    }
}

void BaseLaboratoryController::PushPage(engine::Node* page, bool backable) {
    if (_widgetsController) {
        _widgetsController->PushPage(page, backable);
    }
}

bool BaseLaboratoryController::OnBackToStarupSceneClick() {
    if (MessageBoxController* box = messageBox.Get()) {
        box->ShowMessageBox(QUIT_LAB_TITLE, QUIT_LAB_MESSAGE, [](bool leave) {
            if (leave) {
                LeaveLaboratory();
            }
        });
    } else {
        LeaveLaboratory();
    }
    return true;
}

void BaseLaboratoryController::UpdateCurrentSpecimen(const SpecimenManager::Specimen& specimen) {
    if (specimen && currentSpecimenNameText) {
        currentSpecimenNameText->SetText(SPECIMEN_LABEL_PREFIX + specimen->name);
    }
}

}  // namespace ktplox
