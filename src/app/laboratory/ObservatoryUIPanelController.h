#pragma once

#include <functional>
#include <string>

#include "app/laboratory/EyepieceController.h"
#include "app/laboratory/KnobOperationController.h"
#include "app/laboratory/NosepieceOperationController.h"
#include "app/laboratory/PanelControl.h"
#include "app/laboratory/PlatformOperationController.h"
#include "app/laboratory/SpecimenInfo.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace ktplox {

class ExperimentGuideController;
class SpecimenController;

// The microscope's control panel in the observatory room: the experiment's
// texts, six hold buttons that the selected microscope part turns into focus
// buttons, light buttons or stage arrows, five sliders with three readouts
// and the 10X / 40X switch. It drives the optics, the dials and the stage
// indicator, resets them all, starts the photo capture and tells the
// experiment guide on its node when the user acts. Main thread.
class ObservatoryUIPanelController : public engine::Component {
public:
    // Stage travel of the arrows, local units per second of holding.
    static constexpr float SLICE_MOVE_DELTA = 1.5f;
    // Degrees per second of turning the microscope model.
    static constexpr float MICROSCOPE_ROTATE_DELAT = 180.0f;
    static constexpr const char* RESEARCHER_PREFIX = "研究员 ";
    static constexpr const char* EXPERIMENT_NAME_PREFIX = "观察";

    // The first use of each arrow, turn button and of the magnification
    // switch is reported once for the whole process, across scene loads.
    static inline bool moveUpReport = false;
    static inline bool moveDownReport = false;
    static inline bool moveLeftReport = false;
    static inline bool moveRightReport = false;
    static inline bool clockwiseReport = false;
    static inline bool couterClockwiseReport = false;
    static inline bool switcherReport = false;
    // Tests only: every first use counts again.
    static void ResetFirstUseReportsForTests();

    // Set in the scene.
    engine::Ref<PanelControl> clockwiseControl;
    engine::Ref<PanelControl> couterClockwiseControl;
    engine::Ref<PanelControl> moveTopControl;
    engine::Ref<PanelControl> moveRightControl;
    engine::Ref<PanelControl> moveBottomControl;
    engine::Ref<PanelControl> moveLeftControl;
    engine::Ref<engine::Node> microscope;
    engine::Ref<KnobOperationController> knobOperationController;
    engine::Ref<KnobOperationController> lightOperationController;
    engine::Ref<EyepieceController> eyepieceController;
    engine::Ref<PlatformOperationController> platformOperationController;
    // Skipped while the scene has none.
    engine::Ref<NosepieceOperationController> nosepieceOperationController;
    engine::Ref<engine::Node> captureGuideGroup;
    engine::Ref<engine::ui::Text> detailNameText;
    engine::Ref<engine::ui::Text> experimentNameText;
    engine::Ref<engine::Node> experimentDescGroup;
    engine::Ref<engine::Node> controlGroup;
    engine::Ref<engine::Node> controlNumGroup;
    engine::Ref<engine::Node> scaleGroup;
    // Found on this node when enabled, unless set.
    SpecimenController* _specimenController = nullptr;
    ExperimentGuideController* _experimentGuideController = nullptr;
    // Set by the room.
    bool _isInObservatoryMode = true;

    void UpdateSpecimen(const std::shared_ptr<const SpecimenInfo>& specimen);
    // Centres the stage, puts the nosepiece, dials and optics back and the
    // sliders with them; with resetAll also the light slider and 10X.
    void ResetSpecimenController(bool resetAll);
    void SwitchSpecimenScale(bool highScale);
    // Disarms the six buttons.
    void SwitchObservatoryMode(bool isInObservatoryMode);
    // Arms the buttons for the selected microscope part's tag.
    void SwitchDetailMode(const std::string& tag);
    // Puts the microscope model back in place.
    void OnCloseControlPanel();
    void CaptureSliceImage(bool manual);

    // Degrees to turn in a frame of dt seconds, held for heldTime seconds;
    // dt signed by the direction.
    static float TurnAngle(float heldTime, float deltaTime);

protected:
    void OnEnable() override;
    void Start() override;

private:
    using TurnAction = void (ObservatoryUIPanelController::*)(float delta);

    void FindAndBindControls();
    void FindControls();
    void BindControls();
    void ResetAllControls();
    void FocusMode();
    void LightMode();
    void StageMode();
    void TurnMode(const std::string& clockwiseLabel, const std::string& couterClockwiseLabel, TurnAction action);
    void ArmArrow(PanelControl* control, bool& firstUse, float x, float y);
    void RefreshButtonStates(const KnobOperationController* dial);
    void RefreshFocusButtonStates() { RefreshButtonStates(knobOperationController.Get()); }
    void RefreshLightButtonStates() { RefreshButtonStates(lightOperationController.Get()); }
    void KnobHint(float heldTime);
    void FocusAction(float delta);
    void LightAction(float delta);
    void StageStep(float x, float y);
    void OnFocusingScrewValueChanged(float value);
    void OnLightSliderValueChanged(float value);
    void SlidePlatform(float x, float y);
    void StopKnobHintInFocus(float blur);
    void SetFocusSliders(float value);
    void RestartSwitchSpecimenHint();
    void StopGuide();
    static void ReportFirstUse(bool& firstUse, int result);

    bool _isCaptureGuideShown = false;
    // Set while the panel moves its own sliders: their handlers only refresh readouts.
    bool _manualSetupSliderValue = false;
    engine::ui::Slider* _fineFocusingScrew = nullptr;
    engine::ui::Slider* _coarseFocusingScrew = nullptr;
    engine::ui::Slider* _platformHorizontalSlider = nullptr;
    engine::ui::Slider* _platformVerticalSlider = nullptr;
    engine::ui::Slider* _lightSlider = nullptr;
    engine::ui::Text* _focusNumText = nullptr;
    engine::ui::Text* _scaleNumText = nullptr;
    engine::ui::Text* _platformPositionNumText = nullptr;
    engine::ui::Button* _scale10x = nullptr;
    engine::ui::Button* _scale40x = nullptr;
};

}  // namespace ktplox
