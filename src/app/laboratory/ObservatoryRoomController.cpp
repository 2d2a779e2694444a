/*
 * Ties the bench's input, events and buttons to its sibling controllers. A tap is raycast into the
 * scene, the hit's tag goes to SwitchMicroscopeOperatablePartsVisibleByTag, and the part found
 * there becomes _currentSelectedPart, whose own tag arms the panel. Turning the model comes back
 * through onRotating, which hides the parts; ResetMicroscope shows them again. Start has to run
 * before the other public calls, since it caches the controllers they go through. The
 * subscriptions it makes are undone in OnDestroy.
 */
#include "app/laboratory/ObservatoryRoomController.h"

#include "app/account/UserManager.h"
#include "app/foundation/AppInstance.h"
#include "app/foundation/BridgeUtils.h"
#include "app/foundation/ReportManager.h"
#include "app/laboratory/BaseLaboratoryController.h"
#include "app/laboratory/ExperimentGuideController.h"
#include "app/laboratory/FullscreenModeController.h"
#include "app/laboratory/MicroscopeController.h"
#include "app/laboratory/ObservatoryUIPanelController.h"
#include "app/laboratory/OperatablePartBox.h"
#include "app/laboratory/SlicePostProcessingEffect.h"
#include "app/laboratory/SpecimenController.h"
#include "app/widgets/WidgetsController.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/Physics.h"
#include "engine/scene3d/SpriteRenderer.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RawImage.h"

namespace ktplox {
namespace {

void ReportObservatoryAction(int result) {
    ReportManager::Manager().ReportAction(ReportManager::Action::LaboratoryObservatoryMode, result);
}

}  // namespace

void ObservatoryRoomController::OnEnable() {
    // The guide is looked up here and not in Start, because the first enabling comes before Start
    // and already needs it. Later enablings reuse the pointer and refresh the title.
    if (!_experimentGuideController) {
        _experimentGuideController = node().GetComponent<ExperimentGuideController>();
    }
    if (_experimentGuideController) {
        _experimentGuideController->WaitShowSwitchSpecimentGuide();
    }
    UpdateTitle(UserManager::Manager().CurrentUser());
}

void ObservatoryRoomController::Start() {
    _userSubscription = UserManager::Manager().onUserInfoUpdate.Add(
        [this](const std::shared_ptr<UserInfo>& user) { UpdateTitle(user); });
    // The controllers must be in place before SwitchMode below, which calls the panel, specimen
    // and microscope controllers without testing them.
    _uicontroller = node().GetComponent<ObservatoryUIPanelController>();
    _baseLaboratoryController = node().GetComponent<BaseLaboratoryController>();
    _specimenController = node().GetComponent<SpecimenController>();
    // The scene has to supply microscopeGroup with a child of this name that carries a
    // MicroscopeController.
    engine::Node* model = microscopeGroup->Find(MICROSCOPE_MODEL_NAME);
    _microscopeController = model->GetComponent<MicroscopeController>();
    _rotatingSubscription = _microscopeController->onRotating.Add([this] { OnMicroscopeRotating(); });
    CreateSliceRenderTexture();
    SwitchMode();
    SpecimenManager& specimens = SpecimenManager::Manager();
    _specimenSubscription = specimens.onCurrentSpecimentChanged.Add(
        [this](const SpecimenManager::Specimen& specimen) { ApplySpecimen(specimen, true); });
    // The current specimen is applied by hand because the subscription above serves later changes.
    // Passing false keeps the toast away when the bench merely opens.
    ApplySpecimen(specimens.CurrentSpecimen(), false);
}

void ObservatoryRoomController::Update() {
    if (_baseLaboratoryController && _baseLaboratoryController->IsModalUIShown()) {
        return;
    }
    if (engine::Input::GetPrimaryPointerDown()) {
        SelectTappedPart();
    }
}

void ObservatoryRoomController::OnDestroy() {
    UserManager::Manager().onUserInfoUpdate.Remove(_userSubscription);
    SpecimenManager::Manager().onCurrentSpecimentChanged.Remove(_specimenSubscription);
    // The microscope is a separate node and may have been destroyed before the bench, hence the
    // Ref and the test.
    if (MicroscopeController* microscope = _microscopeController.Get()) {
        microscope->onRotating.Remove(_rotatingSubscription);
    }
    // The eyepiece camera and an open full-screen page may still show it.
    _sliceRenderTexture.reset();
}

void ObservatoryRoomController::UpdateTitle(const std::shared_ptr<UserInfo>& user) {
    if (user && microscopeTitle) {
        microscopeTitle->SetText(user->Nickname + TITLE_SUFFIX);
    }
}

void ObservatoryRoomController::CreateSliceRenderTexture() {
    // Each link of the lookup may be missing. Unless both the image and the camera are found no
    // texture is made, and ShowFullscreenMode then gives its page a null texture.
    engine::Node* imageNode = sliceRenderTaget ? sliceRenderTaget->Find(SLICE_TARGET_IMAGE_PATH) : nullptr;
    auto* image = imageNode ? imageNode->GetComponent<engine::ui::RawImage>() : nullptr;
    auto* camera = slicePostProcessingEffect ? slicePostProcessingEffect->node().GetComponent<engine::scene3d::Camera>()
                                             : nullptr;
    if (!image || !camera) {
        return;
    }
    // RGBA8; the engine samples every texture bilinearly and clamped at its edges.
    _sliceRenderTexture = std::make_shared<engine::RenderTexture>(SLICE_TEXTURE_SIDE, SLICE_TEXTURE_SIDE,
                                                                  AppInstance::SupportedGraphicsFormat);
    // The camera draws into the same texture the image shows, so the slice on the bench follows
    // the eyepiece with no copying.
    image->texture = _sliceRenderTexture->SurfaceTexture();
    camera->SetTargetTexture(_sliceRenderTexture);
}

void ObservatoryRoomController::SwitchMode() {
    sliceRenderTaget->SetActive(true);
    for (const auto& detail : detailNodes) {
        if (detail && detail->CompareTag(SPECIMEN_MIDDLE_ICON_TAG)) {
            detail->SetActive(false);
        }
    }
    _uicontroller->SwitchObservatoryMode(true);
    for (const auto& shown : observatoryModeObjects) {
        if (shown) {
            shown->SetActive(true);
        }
    }
    // The tag has to be read before ResetControlPanel, which clears the selection; it is then used
    // to select the same part again. When the bench starts nothing is selected, so the knob is
    // chosen.
    const std::string selectedTag = _currentSelectedPart ? _currentSelectedPart->tag() : "";
    ResetControlPanel();
    SwitchMicroscopeOperatablePartsVisibleByTag(selectedTag.empty() ? MICROSCOPE_KNOB_TAG : selectedTag);
}

void ObservatoryRoomController::ApplySpecimen(const SpecimenManager::Specimen& specimen, bool changed) {
    // Without a specimen the panel keeps its texts and settings.
    if (specimen) {
        _uicontroller->UpdateSpecimen(specimen);
        _uicontroller->ResetSpecimenController(true);
    }
    // A change that arrives while the bench is hidden still updates the panel, but shows no toast
    // over another bench.
    if (changed && node().activeInHierarchy()) {
        BridgeUtils::ShowToast(SPECIMEN_CHANGED_TOAST);
    }
}

// Walks all the parts, drawing those with another tag as unselected and making a match the current
// part. If several parts share the tag, each is drawn selected and the last one in the list ends
// up as _currentSelectedPart. The panel is armed after the loop, once the selection is settled.
void ObservatoryRoomController::SwitchMicroscopeOperatablePartsVisibleByTag(const std::string& tag) {
    for (const auto& partRef : microscopeOperatableParts) {
        engine::Node* part = partRef.Get();
        if (!part) {
            continue;
        }
        if (!part->CompareTag(tag)) {
            ShowPartSelected(*part, false);
            continue;
        }
        // The part is already current, so its detail view is not cleared here; the panel is still
        // armed anew below.
        if (part == _currentSelectedPart.Get()) {
            continue;
        }
        // The old part's controls are released before the selection moves on, while nothing of the
        // new part has been armed yet.
        if (_currentSelectedPart) {
            ClearDetailView();
        }
        _currentSelectedPart = part;
        engine::Log::Info("select part: " + tag);
        ShowPartSelected(*part, true);
    }
    if (tag.empty()) {
        _currentSelectedPart = nullptr;
        ClearDetailView();
    } else {
        ShowHandControlPanel();
    }
    const engine::Node* selected = _currentSelectedPart.Get();
    // This must come last, because ShowHandControlPanel shows all the parts through
    // ResetMicroscope. With the bottom part selected they are hidden again here; with another part
    // or none they stay visible.
    SetOperatablePartsVisible(!selected || !selected->CompareTag(MICROSCOPE_BOTTOM_TAG));
}

// The circle and the box are independent and optional: a part that lacks one of them still has the
// other updated.
void ObservatoryRoomController::ShowPartSelected(engine::Node& part, bool selected) const {
    if (engine::Node* circle = part.Find(PART_CIRCLE_NAME)) {
        if (auto* ring = circle->GetComponent<engine::scene3d::SpriteRenderer>()) {
            ring->SetSprite(selected ? OperatableCircleSelected : OperatableCircle);
        }
    }
    if (engine::Node* boxNode = part.Find(PART_BOX_NAME)) {
        if (auto* box = boxNode->GetComponent<OperatablePartBox>()) {
            box->UpdateSpriteState(selected);
        }
    }
}

void ObservatoryRoomController::ShowHandControlPanel() {
    if (engine::Node* selected = _currentSelectedPart.Get()) {
        // The tag comes from the selected part and not from the caller, so a request that matched
        // no part arms the panel for the part still selected.
        _uicontroller->SwitchDetailMode(selected->tag());
        SetDetailNodesActive(false);
    }
    // An armed panel goes with a model that faces forward and cannot be turned; passing false also
    // ends a drag in progress.
    ResetMicroscope(false);
    StopGuide();
}

void ObservatoryRoomController::ClearDetailView() {
    // A tag outside the panel's three modes leaves its controls reset and none of them armed.
    _uicontroller->SwitchDetailMode("");
    SetDetailNodesActive(false);
    const SpecimenManager& specimens = SpecimenManager::Manager();
    if (specimens.IsLoaded() && specimens.CurrentSpecimen()) {
        for (const auto& detail : detailNodes) {
            if (detail && detail->CompareTag(SPECIMEN_MIDDLE_ICON_TAG)) {
                detail->SetActive(false);
            }
        }
    }
}

void ObservatoryRoomController::SetOperatablePartsVisible(bool visible) const {
    for (const auto& part : microscopeOperatableParts) {
        if (part) {
            part->SetActive(visible);
        }
    }
}

void ObservatoryRoomController::SetDetailNodesActive(bool active) const {
    for (const auto& detail : detailNodes) {
        if (detail) {
            detail->SetActive(active);
        }
    }
}

// Puts the bench back to having no part selected: the selection goes first, then the slice is made
// active, the panel is disarmed and the model returns to its place. SwitchMode relies on this to
// start from a known state.
void ObservatoryRoomController::ResetControlPanel() {
    SwitchMicroscopeOperatablePartsVisibleByTag("");
    _specimenController->UpdateSliceActive(true);
    _uicontroller->SwitchDetailMode("");
    _uicontroller->OnCloseControlPanel();
    ResetMicroscope(false);
}

void ObservatoryRoomController::ResetMicroscope(bool rotatable) {
    _microscopeController->UpdateRotatable(rotatable);
    // The parts may have been hidden by turning the model. Now that UpdateRotatable has faced it
    // forward, they are shown again.
    SetOperatablePartsVisible(true);
}

// Runs after each step of turning. The running guide is stopped before the reset hint is asked
// for, so that the stop does not fall on the new hint.
void ObservatoryRoomController::OnMicroscopeRotating() {
    SetOperatablePartsVisible(false);
    StopGuide();
    if (_experimentGuideController) {
        _experimentGuideController->ShowResetMicroscopeGuide();
    }
}

void ObservatoryRoomController::SelectTappedPart() {
    // Without a camera no tap can find a part; a press on the UI is the UI's.
    const engine::scene3d::Camera* camera = engine::scene3d::Camera::main();
    const auto* events = engine::ui::EventSystem::Current();
    if (!camera || (events && events->IsPointerOverUI())) {
        return;
    }
    const auto hit =
        engine::scene3d::Physics::Raycast(camera->ScreenPointToRay(engine::Input::PrimaryPointerPosition()));
    // A tap that hits no collider leaves the present selection alone.
    if (hit) {
        SwitchMicroscopeOperatablePartsVisibleByTag(hit->node().tag());
    }
}

void ObservatoryRoomController::OnResetMicroscopeButtonClick() {
    ResetMicroscope(true);
    StopGuide();
}

void ObservatoryRoomController::OnResetParametersButtonClick() {
    // The report goes out on the tap, before the question is answered, so it counts resets the
    // user then declines as well.
    ReportObservatoryAction(RESET_PARAMETERS_REPORT_RESULT);
    StopGuide();
    if (!_baseLaboratoryController) {
        return;
    }
    // The answer comes later, when the bench may be gone, so the callback holds a Ref and does
    // nothing without the bench.
    _baseLaboratoryController->ShowMessageBox(
        RESET_PARAMETERS_TITLE, RESET_PARAMETERS_MESSAGE, [room = engine::Ref<ObservatoryRoomController>(this)](bool yes) {
            if (yes && room) {
                // With true the light and the magnification are reset too, along with focus and
                // stage.
                room->_uicontroller->ResetSpecimenController(true);
            }
        });
}

void ObservatoryRoomController::CaptureSliceImage() {
    ReportObservatoryAction(CAPTURE_REPORT_RESULT);
    RestartSwitchSpecimenGuide();
    StopGuide();
    _uicontroller->CaptureSliceImage(true);
}

void ObservatoryRoomController::ShowFullscreenMode() {
    ReportObservatoryAction(FULLSCREEN_REPORT_RESULT);
    RestartSwitchSpecimenGuide();
    // The controller is looked up before the page is created, so that no page is left without
    // anything to show it.
    auto* pages = node().GetComponent<WidgetsController>();
    if (!pages) {
        return;
    }
    engine::Node* page = engine::Instantiate(fullscreenModeWindowTemplate);
    auto* fullscreen = page->GetComponent<FullscreenModeController>();
    // The page gets the live texture and not a snapshot, so it shows whatever the eyepiece camera
    // draws while it is open.
    fullscreen->silceTarget->texture = _sliceRenderTexture ? _sliceRenderTexture->SurfaceTexture() : nullptr;
    pages->PushPage(page, true, true);
}

void ObservatoryRoomController::RestartSwitchSpecimenGuide() {
    if (_experimentGuideController) {
        _experimentGuideController->ResetSwitchSpecimenGuide();
        _experimentGuideController->WaitShowSwitchSpecimentGuide();
    }
}

void ObservatoryRoomController::StopGuide() {
    if (_experimentGuideController) {
        _experimentGuideController->StopGuide();
    }
}

}  // namespace ktplox
