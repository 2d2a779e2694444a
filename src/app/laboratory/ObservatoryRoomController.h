#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/account/UserInfo.h"
#include "app/laboratory/SpecimenManager.h"
#include "engine/core/Event.h"
#include "engine/core/Node.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/media/RenderTexture.h"
#include "engine/media/Sprite.h"
#include "engine/ui/Text.h"

namespace ktplox {

class BaseLaboratoryController;
class ExperimentGuideController;
class MicroscopeController;
class ObservatoryUIPanelController;
class SlicePostProcessingEffect;
class SpecimenController;

// The microscope bench of the laboratory: makes the slice texture the
// eyepiece films into, selects the microscope's operable parts by their tags
// (a tap on a part, or the laboratory tour) and arms the control panel for
// the selected one, resets the controls when the specimen changes, and runs
// the bench's buttons: capture, reset the settings, face the microscope
// forward (the only way it becomes rotatable), the full-screen slice page
// and closing the panel. Main thread.
class ObservatoryRoomController : public engine::Component {
public:
    enum class Mode { Stand = 0, Observatory = 1 };

    static constexpr const char* MICROSCOPE_BODY_TAG = "MicroscopeBody";
    static constexpr const char* MICROSCOPE_KNOB_TAG = "MicroscopeKnob";
    static constexpr const char* MICROSCOPE_FINE_KNOB_TAG = "MicroscopeFineKnob";
    static constexpr const char* MICROSCOPE_EYEPIECE_TAG = "MicroscopeEyepiece";
    static constexpr const char* MICROSCOPE_NOSEPIECE_TAG = "MicroscopeNosepiece";
    static constexpr const char* MICROSCOPE_PLATFORM_TAG = "MicroscopePlatform";
    static constexpr const char* MICROSCOPE_BOTTOM_TAG = "MicroscopeBottom";
    static constexpr const char* SPECIMEN_MIDDLE_ICON_TAG = "SpecimenMiddleIcon";

    static constexpr const char* TITLE_SUFFIX = "的元宇宙显微镜";
    static constexpr const char* SPECIMEN_CHANGED_TOAST = "开始动手实验吧";
    static constexpr const char* RESET_PARAMETERS_TITLE = "重置显微镜";
    static constexpr const char* RESET_PARAMETERS_MESSAGE = "是否要重置显微镜";
    static constexpr int SLICE_TEXTURE_SIDE = 513;
    // Results of the observatory-mode report for the bench's buttons.
    static constexpr int CAPTURE_REPORT_RESULT = 5;
    static constexpr int RESET_PARAMETERS_REPORT_RESULT = 6;
    static constexpr int FULLSCREEN_REPORT_RESULT = 7;
    // The child names under each operable part and under sliceRenderTaget.
    static constexpr const char* PART_CIRCLE_NAME = "OperatablePartCircle";
    static constexpr const char* PART_BOX_NAME = "Sprite";
    static constexpr const char* SLICE_TARGET_IMAGE_PATH = "Mask/SliceTargetImage";
    static constexpr const char* MICROSCOPE_MODEL_NAME = "NewMicroscope";

    // Set in the scene.
    engine::Ref<engine::Node> sliceRenderTaget;
    std::shared_ptr<engine::Sprite> OperatableCircle;
    std::shared_ptr<engine::Sprite> OperatableCircleSelected;
    std::vector<engine::Ref<engine::Node>> microscopeOperatableParts;
    std::vector<engine::Ref<engine::Node>> detailNodes;
    std::vector<engine::Ref<engine::Node>> observatoryModeObjects;
    engine::Ref<SlicePostProcessingEffect> slicePostProcessingEffect;
    engine::Ref<engine::Node> microscopeGroup;
    engine::Ref<engine::ui::Text> microscopeTitle;
    engine::Prefab fullscreenModeWindowTemplate;

    Mode CurrentMode = Mode::Observatory;
    bool IsInObservatoryMode() const { return CurrentMode == Mode::Observatory; }

    // "" selects nothing. A tag no part carries draws every part unselected
    // and keeps the selection.
    void SwitchMicroscopeOperatablePartsVisibleByTag(const std::string& tag);
    void CaptureSliceImage();
    void OnResetParametersButtonClick();
    void OnResetMicroscopeButtonClick();
    void ShowFullscreenMode();
    void CloseHandControlPanel() { ResetControlPanel(); }
    void ResetControlPanel();

    engine::Node* CurrentSelectedPart() const { return _currentSelectedPart.Get(); }
    // Null until the start callback made it, and when the scene lacks the
    // slice image or the eyepiece camera.
    const std::shared_ptr<engine::RenderTexture>& SliceRenderTexture() const { return _sliceRenderTexture; }

protected:
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void UpdateTitle(const std::shared_ptr<UserInfo>& user);
    void CreateSliceRenderTexture();
    void SwitchMode();
    void ApplySpecimen(const SpecimenManager::Specimen& specimen, bool changed);
    void ShowPartSelected(engine::Node& part, bool selected) const;
    void ShowHandControlPanel();
    void ClearDetailView();
    void SetOperatablePartsVisible(bool visible) const;
    void SetDetailNodesActive(bool active) const;
    void ResetMicroscope(bool rotatable);
    void OnMicroscopeRotating();
    // A tap on a part selects it; a tap on the UI or beside the model selects nothing.
    void SelectTappedPart();
    void RestartSwitchSpecimenGuide();
    void StopGuide();

    SpecimenController* _specimenController = nullptr;
    engine::Ref<engine::Node> _currentSelectedPart;
    std::shared_ptr<engine::RenderTexture> _sliceRenderTexture;
    ObservatoryUIPanelController* _uicontroller = nullptr;
    BaseLaboratoryController* _baseLaboratoryController = nullptr;
    engine::Ref<MicroscopeController> _microscopeController;
    ExperimentGuideController* _experimentGuideController = nullptr;

    engine::Event<std::shared_ptr<UserInfo>>::Subscription _userSubscription = 0;
    engine::Event<SpecimenManager::Specimen>::Subscription _specimenSubscription = 0;
    engine::Event<>::Subscription _rotatingSubscription = 0;
};

}  // namespace ktplox
