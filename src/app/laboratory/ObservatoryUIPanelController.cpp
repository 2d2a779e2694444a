/*
 * Turns the panel's sliders, hold buttons and magnification switch into changes of the eyepiece
 * image and of the matching knob, stage and light models. SwitchDetailMode arms the hold buttons
 * for one part, and their callbacks run the focus, light or stage step; the sliders stay bound
 * from the moment they are found. _manualSetupSliderValue marks changes the code makes itself, so
 * that slider handlers do not take them for the user's. Controls must be found and bound before a
 * reset or a change of magnification, which use them directly.
 */
#include "app/laboratory/ObservatoryUIPanelController.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "app/account/UserManager.h"
#include "app/foundation/AppLogger.h"
#include "app/foundation/FormatText.h"
#include "app/foundation/ReportManager.h"
#include "app/laboratory/ExperimentGuideController.h"
#include "app/laboratory/ObservatoryRoomController.h"
#include "app/laboratory/ScaleStateController.h"
#include "app/laboratory/SpecimenController.h"
#include "app/laboratory/SpecimenManager.h"
#include "app/widgets/UINodeExtensions.h"

namespace ktplox {
namespace {

// Blur at or under which the slice counts as in focus.
constexpr float IN_FOCUS_BLUR = 0.01f;
// Slider values this close to the middle move the focus at a tenth of the speed.
constexpr float FINE_ZONE = 0.025f;
constexpr float FINE_ZONE_SPEED = 0.1f;
// The focus readout at the end of the travel.
constexpr float FOCUS_READOUT_RANGE = 280.0f;
// Seconds of holding after which a turn speeds up, and the most it speeds up.
constexpr float TURN_SPEED_UP_AFTER = 1.0f;
constexpr float TURN_MAX_SPEED_UP = 10.0f;
// A slow turn takes this many seconds for a full round.
constexpr float TURN_ROUND_SECONDS = 20.0f;

// These go out under the same report action as the bench's button results 5 to 7, so the numbers
// must not overlap.
enum FirstUseResult : std::int32_t {
    STAGE_ARROW_HELD = 2,
    TURN_BUTTON_HELD = 3,
    MAGNIFICATION_CHANGED = 4,
};

// Floor rounds towards minus infinity, so -0.5 becomes -1 where a plain cast would give 0.
int FloorToInt(float value) { return static_cast<int>(std::floor(value)); }

}  // namespace

// Clears the flags that make ReportFirstUse send a report once, so that a test can start afresh.
void ObservatoryUIPanelController::ResetFirstUseReportsForTests() {
    for (bool* flag : {&moveUpReport, &moveDownReport, &moveLeftReport, &moveRightReport, &clockwiseReport,
                       &couterClockwiseReport, &switcherReport}) {
        *flag = false;
    }
}

// Degrees to turn for one frame. With a deltaTime of 0.02, half a second of holding gives 0.02 /
// 20 * 360 = 0.36 degrees, four seconds give four times that, 1.44, and from ten seconds on it
// stays at 3.6. A negative deltaTime turns the other way, which is how TurnMode passes the
// direction.
float ObservatoryUIPanelController::TurnAngle(float heldTime, float deltaTime) {
    float turn = heldTime >= TURN_SPEED_UP_AFTER ? std::min(TURN_MAX_SPEED_UP, heldTime) * deltaTime : deltaTime;
    return turn / TURN_ROUND_SECONDS * 360.0f;
}

void ObservatoryUIPanelController::OnEnable() {
    if (!_specimenController) {
        _specimenController = node().GetComponent<SpecimenController>();
    }
    if (!_experimentGuideController) {
        _experimentGuideController = node().GetComponent<ExperimentGuideController>();
    }
    FindAndBindControls();
}

void ObservatoryUIPanelController::FindAndBindControls() {
    // A builder hands the groups over after the component was enabled.
    if (!_fineFocusingScrew && controlGroup) {
        // Finding the fine screw also serves as the mark that binding is done. Later calls from
        // OnEnable or Start then skip this block, so listeners are not added twice.
        FindControls();
        BindControls();
    }
}

void ObservatoryUIPanelController::FindControls() {
    using Find = UINodeExtensions;
    // The strings are paths of child names below the three groups, so renaming a node in the scene
    // means changing them here.
    const engine::Node* controls = controlGroup.Get();
    _fineFocusingScrew = Find::FindChildComponent<engine::ui::Slider>(controls, "FineFocusingScrew", "Slider");
    _coarseFocusingScrew = Find::FindChildComponent<engine::ui::Slider>(controls, "CoarseFocusingScrew", "Slider");
    _platformHorizontalSlider =
        Find::FindChildComponent<engine::ui::Slider>(controls, "PlatformHorizontal", "Slider");
    _platformVerticalSlider = Find::FindChildComponent<engine::ui::Slider>(controls, "PlatformVertical", "Slider");
    _lightSlider = Find::FindChildComponent<engine::ui::Slider>(controls, "Light", "Slider");
    const engine::Node* readouts = controlNumGroup.Get();
    _focusNumText = Find::FindChildComponent<engine::ui::Text>(readouts, "FocusGroup", "Num", "Text");
    _scaleNumText = Find::FindChildComponent<engine::ui::Text>(readouts, "ScaleGroup", "Num", "Text");
    _platformPositionNumText = Find::FindChildComponent<engine::ui::Text>(readouts, "PositionGroup", "Num", "Text");
    _scale10x = Find::FindChildComponent<engine::ui::Button>(scaleGroup.Get(), "Scale10X");
    _scale40x = Find::FindChildComponent<engine::ui::Button>(scaleGroup.Get(), "Scale40X");
}

// Expects FindControls to have found all the sliders and buttons, since they are used here without
// a test.
void ObservatoryUIPanelController::BindControls() {
    auto onFocus = [this](float value) { OnFocusingScrewValueChanged(value); };
    // Both screws share one handler, which sets the two sliders to the same value; they are two
    // handles on a single focus.
    _fineFocusingScrew->onValueChanged.AddListener(onFocus);
    _coarseFocusingScrew->onValueChanged.AddListener(onFocus);
    // Each slider sends its distance from the middle, from -0.5 to 0.5 for values between 0 and 1.
    // The axis it does not control gets a fixed 1.0, which lies outside that range.
    _platformHorizontalSlider->onValueChanged.AddListener([this](float value) { SlidePlatform(value - 0.5f, 1.0f); });
    _platformVerticalSlider->onValueChanged.AddListener([this](float value) { SlidePlatform(1.0f, value - 0.5f); });
    _lightSlider->onValueChanged.AddListener([this](float value) { OnLightSliderValueChanged(value); });
    _scale10x->onClick.AddListener([this] { SwitchSpecimenScale(false); });
    _scale40x->onClick.AddListener([this] { SwitchSpecimenScale(true); });
}

void ObservatoryUIPanelController::Start() {
    FindAndBindControls();
    // Left hidden: the guide's knob hint already leads the user to focus.
    if (engine::Node* hint = captureGuideGroup.Get()) {
        hint->SetActive(false);
    }
    const auto& user = UserManager::Manager().CurrentUser();
    if (user && detailNameText) {
        detailNameText->SetText(RESEARCHER_PREFIX + user->Nickname);
    }
    UpdateSpecimen(SpecimenManager::Manager().CurrentSpecimen());
}

void ObservatoryUIPanelController::UpdateSpecimen(const std::shared_ptr<const SpecimenInfo>& specimen) {
    if (!specimen) {
        return;
    }
    experimentNameText->SetText(EXPERIMENT_NAME_PREFIX + specimen->name);
    UINodeExtensions::FindChildComponent<engine::ui::Text>(experimentDescGroup.Get(), "SpecimenName")
        ->SetText(specimen->name);
    // A specimen without a description still overwrites the text, so the former specimen's
    // description does not stay on screen.
    UINodeExtensions::FindChildComponent<engine::ui::Text>(experimentDescGroup.Get(), "SpecimenDesc")
        ->SetText(specimen->description.value_or(""));
}

// Resets the models and the eyepiece first and the sliders afterwards, because the sliders take
// their values from the eyepiece. Without resetAll the light slider and the magnification are left
// as they are.
void ObservatoryUIPanelController::ResetSpecimenController(bool resetAll) {
    platformOperationController->ResetEyepiece();
    if (NosepieceOperationController* nosepiece = nosepieceOperationController.Get()) {
        nosepiece->ResetNosepiece();
    }
    knobOperationController->ResetController(resetAll);
    RefreshFocusButtonStates();
    lightOperationController->ResetController(resetAll);
    // The eyepiece counts the focus angle with the opposite sign to the knob; the focus handlers
    // below negate it in the same way.
    eyepieceController->ResetEyepiece(resetAll, static_cast<float>(-KnobOperationController::INIT_ANGLE));

    // Setting a slider can call its listener. The flag makes those handlers return before they
    // would move the eyepiece or stage again.
    _manualSetupSliderValue = true;
    _fineFocusingScrew->SetValue(eyepieceController->BlurSliderValue());
    _coarseFocusingScrew->SetValue(eyepieceController->BlurSliderValue());
    _platformHorizontalSlider->SetValue(0.5f);
    _platformVerticalSlider->SetValue(0.5f);
    _manualSetupSliderValue = false;
    if (!resetAll) {
        return;
    }
    _manualSetupSliderValue = true;
    _lightSlider->SetValue(eyepieceController->LightSliderValue());
    _manualSetupSliderValue = false;
    SwitchSpecimenScale(false);
}

// True stands for the 40X button with scale times 200, false for 10X with 80. The label and both
// buttons are refreshed before the comparison, so they are right even when the magnification does
// not change.
void ObservatoryUIPanelController::SwitchSpecimenScale(bool highScale) {
    auto scaleTimes = static_cast<float>(highScale ? NosepieceOperationController::HighScaleTimes()
                                                   : NosepieceOperationController::FirstScaleTimes());
    _scaleNumText->SetText(FormatText("{0}X", highScale ? 40 : 10));
    _scale10x->node().GetComponent<ScaleStateController>()->SetScaleSelecte(!highScale);
    _scale40x->node().GetComponent<ScaleStateController>()->SetScaleSelecte(highScale);
    RestartSwitchSpecimenHint();
    // The exact comparison of floats works for the list's values because small whole numbers such
    // as 80 and 200 have exact float forms. A tap on the magnification already in use ends here
    // and is not reported.
    if (eyepieceController->CurrentScaleTimes() == scaleTimes) {
        return;
    }
    ReportFirstUse(switcherReport, MAGNIFICATION_CHANGED);
    RestartSwitchSpecimenHint();
    eyepieceController->SwitchEyepiceScale(scaleTimes);
}

void ObservatoryUIPanelController::ResetAllControls() {
    for (PanelControl* control : {clockwiseControl.Get(), couterClockwiseControl.Get(), moveTopControl.Get(),
                                  moveRightControl.Get(), moveBottomControl.Get(), moveLeftControl.Get()}) {
        control->ResetControl();
    }
}

void ObservatoryUIPanelController::SwitchObservatoryMode(bool isInObservatoryMode) {
    ResetAllControls();
    _isInObservatoryMode = isInObservatoryMode;
}

// Controls are reset first, so those of the former part do not stay armed. The knob arms focusing,
// the platform the four arrows, and MICROSCOPE_FINE_KNOB_TAG the light; another tag leaves the
// controls reset.
void ObservatoryUIPanelController::SwitchDetailMode(const std::string& tag) {
    ResetAllControls();
    if (tag == ObservatoryRoomController::MICROSCOPE_KNOB_TAG) {
        FocusMode();
    } else if (tag == ObservatoryRoomController::MICROSCOPE_PLATFORM_TAG) {
        StageMode();
    } else if (tag == ObservatoryRoomController::MICROSCOPE_FINE_KNOB_TAG) {
        LightMode();
    }
}

void ObservatoryUIPanelController::FocusMode() {
    TurnMode("拉近焦距", "拉远焦距", &ObservatoryUIPanelController::FocusAction);
    // TurnMode arms both buttons regardless of the dial, so their states are refreshed afterwards;
    // in the other order the dial's limits would be overwritten.
    RefreshFocusButtonStates();
}

void ObservatoryUIPanelController::LightMode() {
    TurnMode("亮度增强", "亮度减弱", &ObservatoryUIPanelController::LightAction);
    RefreshLightButtonStates();
}

// Arms the two turn buttons with the same steps, differing in label, flag and direction. The
// action is a member function, so focus and light share the reporting, the hints and the speed-up
// of a long hold.
void ObservatoryUIPanelController::TurnMode(const std::string& clockwiseLabel,
                                            const std::string& couterClockwiseLabel, TurnAction action) {
    ResetAllControls();
    auto arm = [this, action](PanelControl* control, const std::string& label, bool& firstUse, float direction) {
        control->UpdateInteractable(label, true, true);
        // The callback runs long after this function has returned, so action and direction are
        // copied into it. firstUse refers to the panel's own flag, so setting it there is
        // remembered.
        control->onAdvancePressed = [this, action, &firstUse, direction](float heldTime, float deltaTime) {
            ReportFirstUse(firstUse, TURN_BUTTON_HELD);
            RestartSwitchSpecimenHint();
            KnobHint(heldTime);
            (this->*action)(TurnAngle(heldTime, direction * deltaTime));
        };
    };
    // Clockwise is the negative direction. A frame of 0.02 seconds early in a hold passes -0.36
    // degrees to the action, which turns the dial by -0.36 and the eyepiece by +0.36.
    arm(clockwiseControl.Get(), clockwiseLabel, clockwiseReport, -1.0f);
    arm(couterClockwiseControl.Get(), couterClockwiseLabel, couterClockwiseReport, 1.0f);
}

void ObservatoryUIPanelController::StageMode() {
    // The last two numbers are the direction of the step, x growing to the right and y upwards.
    ArmArrow(moveTopControl.Get(), moveUpReport, 0.0f, 1.0f);
    ArmArrow(moveBottomControl.Get(), moveDownReport, 0.0f, -1.0f);
    ArmArrow(moveLeftControl.Get(), moveLeftReport, -1.0f, 0.0f);
    ArmArrow(moveRightControl.Get(), moveRightReport, 1.0f, 0.0f);
}

void ObservatoryUIPanelController::ArmArrow(PanelControl* control, bool& firstUse, float x, float y) {
    control->UpdateInteractable(true, true);
    control->onPressed = [this, &firstUse, x, y](float deltaTime) {
        ReportFirstUse(firstUse, STAGE_ARROW_HELD);
        RestartSwitchSpecimenHint();
        // Scaling by the frame time makes the distance depend on how long the arrow is held and
        // not on the frame rate.
        StageStep(x * deltaTime, y * deltaTime);
    };
}

void ObservatoryUIPanelController::RefreshButtonStates(const KnobOperationController* dial) {
    // Called after each turn as well as on arming, so a button goes inert once the dial allows no
    // more in its direction and comes back when the dial is turned away.
    clockwiseControl->SetInteractable(dial->ClockwiseEnable());
    couterClockwiseControl->SetInteractable(dial->CouterClockwiseEnable());
}

void ObservatoryUIPanelController::KnobHint(float heldTime) {
    if (!_experimentGuideController) {
        return;
    }
    // The first moments of a hold start the hint and holding on ends it: 0.05 seconds starts it,
    // 0.12 stops it.
    if (heldTime < 0.1f) {
        _experimentGuideController->StartKnobGuide();
    } else {
        _experimentGuideController->StopKbobGuide();
    }
}

void ObservatoryUIPanelController::FocusAction(float delta) {
    StopGuide();
    // The eyepiece is adjusted first because the blur it returns decides whether the knob hint may
    // go. The knob model then turns by the same amount with the opposite sign.
    StopKnobHintInFocus(eyepieceController->AdjustBlurByAngle(-delta));
    knobOperationController->Rotate(delta);
    RefreshFocusButtonStates();
}

void ObservatoryUIPanelController::LightAction(float delta) {
    StopGuide();
    lightOperationController->Rotate(delta);
    eyepieceController->UpdateLight(-delta);
    RefreshLightButtonStates();
}

void ObservatoryUIPanelController::StageStep(float x, float y) {
    StopGuide();
    // The stage model is moved to the place the eyepiece returns and not by the step asked for, so
    // the two stay in line.
    glm::vec2 place = eyepieceController->MoveEyepiece(SLICE_MOVE_DELTA * x, SLICE_MOVE_DELTA * y);
    platformOperationController->MoveEyepiece(place.x, place.y);
}

void ObservatoryUIPanelController::OnFocusingScrewValueChanged(float value) {
    float adjusted = value;
    if (std::abs(value - 0.5f) <= FINE_ZONE) {
        // Shrinks the distance from the middle to a tenth: a slider at 0.52 counts as 0.502, and
        // the readout is 0.502 * 280 = 140.56, shown as 140.
        adjusted = (value - 0.5f) * FINE_ZONE_SPEED + 0.5f;
    }
    _focusNumText->SetText(std::to_string(FloorToInt(adjusted * FOCUS_READOUT_RANGE)));
    // The test comes after the readout, so changes the code makes itself still update the number
    // but do not turn the knob again.
    if (_manualSetupSliderValue) {
        return;
    }
    AppLogger::Default().Verbose(FormatText("OnFocusingScrewValueChanged: {0}, adjust value: {1}", value, adjusted));
    RestartSwitchSpecimenHint();
    float angle = KnobOperationController::GetAngleForSliderValue(adjusted);
    StopGuide();
    StopKnobHintInFocus(eyepieceController->SetBlurAngle(-angle));
    knobOperationController->RotateTo(angle);
    // The sliders get the raw value and not the adjusted one, or the handle would jump away from
    // the finger near the middle.
    SetFocusSliders(value);
}

// The flag keeps these two calls from running the whole focus handler again from within itself.
void ObservatoryUIPanelController::SetFocusSliders(float value) {
    _manualSetupSliderValue = true;
    _fineFocusingScrew->SetValue(value);
    _coarseFocusingScrew->SetValue(value);
    _manualSetupSliderValue = false;
}

void ObservatoryUIPanelController::StopKnobHintInFocus(float blur) {
    // Blur is signed, so its size is compared: both -0.008 and 0.008 are in focus. After the first
    // capture this no longer stops the hint.
    if (std::abs(blur) <= IN_FOCUS_BLUR && !_isCaptureGuideShown && _experimentGuideController) {
        _experimentGuideController->StopKbobGuide();
    }
}

void ObservatoryUIPanelController::OnLightSliderValueChanged(float value) {
    if (_manualSetupSliderValue) {
        return;
    }
    RestartSwitchSpecimenHint();
    StopGuide();
    eyepieceController->UpdateLightScale(value);
}

void ObservatoryUIPanelController::SlidePlatform(float x, float y) {
    if (_manualSetupSliderValue) {
        return;
    }
    RestartSwitchSpecimenHint();
    StopGuide();
    glm::vec2 place = eyepieceController->MoveEyepieceSlide(x, y);
    platformOperationController->MoveEyepiece(place.x, place.y);
    // The readout uses the sliders themselves, because one of x and y is merely the fixed 1.0.
    // With both in the middle it shows X:145 Y:30; X runs from 100 to 190, while Y falls from 50
    // to 10 as its slider rises.
    float horizontal = _platformHorizontalSlider->value();
    float vertical = _platformVerticalSlider->value();
    _platformPositionNumText->SetText(
        FormatText("X:{0} Y:{1}", FloorToInt(horizontal * 90.0f + 100.0f), FloorToInt(vertical * -40.0f + 50.0f)));
}

void ObservatoryUIPanelController::OnCloseControlPanel() {
    // Undoes movement of the whole microscope; the quaternion, with w first, is the identity.
    engine::Transform& transform = microscope->transform();
    transform.SetLocalPosition({0.0f, 0.0f, 0.0f});
    transform.SetRotation(glm::quat{1.0f, 0.0f, 0.0f, 0.0f});
}

void ObservatoryUIPanelController::CaptureSliceImage(bool manual) {
    StopGuide();
    // Set by the capture itself, and from then on StopKnobHintInFocus does nothing.
    _isCaptureGuideShown = true;
    if (engine::Node* hint = captureGuideGroup.Get()) {
        hint->SetActive(false);
    }
    eyepieceController->CaptureSliceImage(manual, eyepieceController->BlurSliderValue());
}

void ObservatoryUIPanelController::RestartSwitchSpecimenHint() {
    if (auto* guide = node().GetComponent<ExperimentGuideController>()) {
        guide->RecoutShowSwitchSpecimenGuide();
    }
}

void ObservatoryUIPanelController::StopGuide() {
    if (_experimentGuideController) {
        _experimentGuideController->StopGuide();
    }
}

void ObservatoryUIPanelController::ReportFirstUse(bool& firstUse, int result) {
    // In spite of its name the flag is true once the report has gone out. Hold callbacks come here
    // again and again while a button is down, and this test keeps them to one report per flag.
    if (firstUse) {
        return;
    }
    firstUse = true;
    ReportManager::Manager().ReportAction(ReportManager::Action::LaboratoryObservatoryMode, result);
}

}  // namespace ktplox
