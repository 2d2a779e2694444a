#pragma once

#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "app/laboratory/GuideObjectController.h"
#include "app/laboratory/GuideTextController.h"
#include "app/laboratory/SwitchSpecimenGuide.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"

namespace ktplox {

// The experiment guide of the observatory bench. On the first visits, until
// it is completed or skipped, it walks the user through eight steps in a
// dialog, lifting the screen elements each step talks about into its own
// layer. Besides, timed hints: turn the microscope after 10 idle seconds,
// reset it 6 seconds after it was turned, the knob pointers 5 seconds after
// a short press on a knob button, the work-bench pointer, and a circle round
// the switch-specimen button after 5 idle seconds. The bench's other
// components tell it when the user acts. A hint starts only while the
// bench is shown; hiding the bench stops them.
class ExperimentGuideController : public engine::Component, public SwitchSpecimenGuide {
public:
    static constexpr const char* ROTATE_MICROSCOPE_HINT = "旋转显微镜试一下";
    static constexpr const char* RESET_MICROSCOPE_HINT = "复位显微镜试一下";
    static constexpr float ROTATE_MICROSCOPE_DELAY = 10.0f;
    static constexpr float RESET_MICROSCOPE_DELAY = 6.0f;
    static constexpr float WORKBENCH_GUIDE_DELAY = 2.0f;
    static constexpr float KNOB_GUIDE_DELAY = 5.0f;
    static constexpr float SWITCH_SPECIMEN_GUIDE_DELAY = 5.0f;
    static constexpr int FINAL_STEP = 7;

    // The guide of the open laboratory, once started; null without one.
    static ExperimentGuideController* Current() { return _current.Get(); }

    // Set in the scene.
    engine::Ref<GuideTextController> guideText;
    engine::Ref<engine::Node> rotateHand;
    std::vector<engine::Ref<engine::Node>> workbenchGuides;
    std::vector<engine::Ref<engine::Node>> knobGuides;
    // The guide's layer in front of the screen, holding "Dialog" and the lifted elements.
    engine::Ref<engine::Node> guideRoot;
    engine::Ref<engine::Node> switchSpecimenCirlcle;
    // "Text0" to "Text7", each tagged with the tag of its step's targets.
    std::vector<engine::Ref<engine::Node>> guideContentTexts;
    // Every element that some step lifts.
    std::vector<engine::Ref<engine::Node>> guideStepObjetcs;

    bool IsGuideDialogShowing() const override;

    // Hides the bubble, the hand and the work-bench pointer and cancels
    // their hints; the knob hint and the circle are left alone.
    void StopGuide();
    void ShowResetMicroscopeGuide();
    void ShowWorkBenchGuide();
    // Only the first call of a visit counts.
    void StartKnobGuide();
    void StopKbobGuide();
    void ResetSwitchSpecimenGuide() override;
    void WaitShowSwitchSpecimentGuide();
    // The circle hides and its countdown starts again.
    void RecoutShowSwitchSpecimenGuide() override;
    void ShowSwitchSpecimenGuide(bool showImmediate, bool stopAuto);

protected:
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void OpenGuideDialog();
    void BindDialogButton(engine::ui::Button* button, void (ExperimentGuideController::*action)());
    // The tag of the text shown, "" when there are no texts.
    std::string ShowStepText();
    void MoveStep(int step);
    void ShowNextStep() { MoveStep(1); }
    void ShowLastStep() { MoveStep(-1); }
    void LiftStepObjects(const std::string& tag);
    void RestoreLiftedObjects();
    void ShowFinalStep();
    void FinishGuide();

    // A hint runs only while the bench is shown; otherwise nothing starts.
    engine::RoutineHandle StartHint(engine::Routine hint);
    engine::Routine RotateMicroscopeHint();
    engine::Routine ResetMicroscopeHint();
    engine::Routine WorkbenchHint();
    engine::Routine KnobHint();
    engine::Routine SwitchSpecimenHint(bool showImmediate, bool stopAuto);
    // The laboratory shell on this node shows its loading overlay.
    bool IsShellLoading() const;

    static inline engine::Ref<ExperimentGuideController> _current;

    engine::RoutineHandle _knobGuideRoutine;
    engine::RoutineHandle _rotateMicroscopeRoutine;
    engine::RoutineHandle _resetMicroscopeRoutine;
    engine::RoutineHandle _workbenchGuideRoutine;
    engine::RoutineHandle _showSwitchSpecimenGuideRoutine;
    bool _isknobGuideStarted = false;

    engine::Ref<engine::Node> _guideDialog;
    engine::Ref<engine::ui::Button> SkipButton;
    engine::Ref<engine::ui::Button> LastStepButton;
    engine::Ref<engine::ui::Button> NextStepButton;
    engine::Ref<engine::ui::Button> StartLabButton;
    std::vector<glm::vec2> _dialogPositions;
    std::vector<GuideObjectController::GuideNode> _lastGuideObjectList;
    int _currentStep = -1;
};

}  // namespace ktplox
