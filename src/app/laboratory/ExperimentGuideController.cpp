/*
 * Leads the user through a guide dialog and shows delayed hints on the bench. A change of step
 * goes through MoveStep: it puts the nodes of the old step back, shows the new text, and lifts the
 * scene nodes with the same tag as that text into the guide root. Each hint is a routine that
 * waits and then shows its nodes, and its stored handle is what cancels it. FinishGuide joins the
 * two parts by asking for the switch-specimen hint once the dialog is closed.
 */
#include "app/laboratory/ExperimentGuideController.h"

#include <array>

#include "app/foundation/AppInstance.h"
#include "app/laboratory/BaseLaboratoryController.h"
#include "app/widgets/UINodeExtensions.h"
#include "engine/ui/RectTransform.h"

namespace ktplox {
namespace {

using engine::Node;
using engine::Ref;

// Where the dialog stands for each step (anchored position).
constexpr std::array<glm::vec2, ExperimentGuideController::FINAL_STEP + 1> DIALOG_POSITIONS{{
    {0, -719}, {0, -818}, {0, -472}, {0, -884}, {0, -361}, {0, -672}, {0, -672}, {0, -472},
}};

// An absent node is passed over, so callers show and hide scene parts without checking them.
void Show(const Ref<Node>& node, bool show) {
    if (Node* shown = node.Get()) {
        shown->SetActive(show);
    }
}

void Show(const std::vector<Ref<Node>>& nodes, bool show) {
    for (const auto& node : nodes) {
        Show(node, show);
    }
}

template <typename T>
void Show(const Ref<T>& component, bool show) {
    if (T* shown = component.Get()) {
        shown->node().SetActive(show);
    }
}

bool IsShown(const Ref<Node>& node) { return node && node->activeSelf(); }

// Stops the routine and empties the handle, so a later IsRunning check does not see the old run.
void Forget(engine::RoutineHandle& routine) {
    routine.Stop();
    routine = {};
}

}  // namespace

void ExperimentGuideController::Start() {
    Show(guideText, false);
    Show(rotateHand, false);
    Show(workbenchGuides, false);
    Show(knobGuides, false);
    Show(switchSpecimenCirlcle, false);
    // Has to come before OpenGuideDialog, which turns the root on again.
    Show(guideRoot, false);
    _rotateMicroscopeRoutine = StartHint(RotateMicroscopeHint());
    if (AppInstance::NeedShowGuide()) {
        OpenGuideDialog();
    }
    _current = this;
}

// Another bench is shown.
void ExperimentGuideController::OnDisable() { StopGuide(); }

// Another controller may have started and taken the place already; its entry must not be wiped.
void ExperimentGuideController::OnDestroy() {
    if (_current == this) {
        _current = nullptr;
    }
}

bool ExperimentGuideController::IsGuideDialogShowing() const { return guideRoot && guideRoot->activeInHierarchy(); }

// The dialog.

void ExperimentGuideController::OpenGuideDialog() {
    // Listeners and dialog positions are added to those already there, so this is to run once per
    // controller. A second run would make one press act twice and, with a longer position list,
    // move the step that counts as final.
    _guideDialog = UINodeExtensions::FindChildNode(guideRoot.Get(), "Dialog");
    Node* dialog = _guideDialog.Get();
    SkipButton = UINodeExtensions::FindChildComponent<engine::ui::Button>(dialog, "SkipButton");
    LastStepButton = UINodeExtensions::FindChildComponent<engine::ui::Button>(dialog, "LastStepButton");
    NextStepButton = UINodeExtensions::FindChildComponent<engine::ui::Button>(dialog, "NextStepButton");
    StartLabButton = UINodeExtensions::FindChildComponent<engine::ui::Button>(dialog, "FinalButton");
    BindDialogButton(SkipButton.Get(), &ExperimentGuideController::FinishGuide);
    BindDialogButton(StartLabButton.Get(), &ExperimentGuideController::FinishGuide);
    BindDialogButton(LastStepButton.Get(), &ExperimentGuideController::ShowLastStep);
    BindDialogButton(NextStepButton.Get(), &ExperimentGuideController::ShowNextStep);
    Show(SkipButton, true);
    Show(NextStepButton, true);
    Show(StartLabButton, false);

    _dialogPositions.insert(_dialogPositions.end(), DIALOG_POSITIONS.begin(), DIALOG_POSITIONS.end());
    _currentStep = 0;
    if (guideStepObjetcs.empty()) {
        return;
    }
    Show(guideRoot, true);
    ShowStepText();
}

void ExperimentGuideController::BindDialogButton(engine::ui::Button* button,
                                                 void (ExperimentGuideController::*action)()) {
    if (button) {
        button->onClick.AddListener([this, action] { (this->*action)(); });
    }
}

// Shows the text node named after the step, "Text3" for step 3, and hides the others. The tag of
// the shown node is the result, and MoveStep uses it to find what to lift; it is empty when no
// name matches.
std::string ExperimentGuideController::ShowStepText() {
    if (guideContentTexts.empty()) {
        return "";
    }
    UINodeExtensions::SetUIElementPosition(_guideDialog.Get(), _dialogPositions[_currentStep].x,
                                           _dialogPositions[_currentStep].y);
    const std::string shownName = "Text" + std::to_string(_currentStep);
    std::string tag;
    for (const auto& text : guideContentTexts) {
        if (Node* node = text.Get()) {
            bool shown = node->name() == shownName;
            node->SetActive(shown);
            if (shown) {
                tag = node->tag();
            }
        }
    }
    Show(LastStepButton, _currentStep > 0);
    return tag;
}

// The step is signed, and a move back from the first step does nothing.
void ExperimentGuideController::MoveStep(int step) {
    if (step < 0 && _currentStep <= 0) {
        return;
    }
    // Must come before LiftStepObjects, which clears the list that remembers where the lifted
    // nodes belong.
    RestoreLiftedObjects();
    _currentStep += step;
    // The last position belongs to the final step. With eight positions, moving on from step 6
    // gives 7 >= 7 and ends in ShowFinalStep, which also keeps the index inside the list.
    if (_currentStep >= static_cast<int>(_dialogPositions.size()) - 1) {
        ShowFinalStep();
        return;
    }
    std::string tag = ShowStepText();
    if (tag.empty() || guideStepObjetcs.empty()) {
        return;
    }
    LiftStepObjects(tag);
}

void ExperimentGuideController::LiftStepObjects(const std::string& tag) {
    _lastGuideObjectList.clear();
    for (const auto& target : guideStepObjetcs) {
        Node* node = target.Get();
        if (!node || node->tag() != tag) {
            continue;
        }
        // Recorded before the node moves, since its old parent is needed to put it back.
        _lastGuideObjectList.emplace_back(*node);
        node->SetParent(guideRoot.Get(), true);
        // Each lifted node becomes the first child, ahead of the root's other children and of the
        // nodes lifted before it.
        node->SetSiblingIndex(0);
        if (auto* lifted = node->GetComponent<GuideObjectController>()) {
            lifted->ShowGuide(true);
        }
    }
}

// In the reverse order of the lifting, so that every remembered sibling
// index counts the same siblings as when its node left.
void ExperimentGuideController::RestoreLiftedObjects() {
    for (auto it = _lastGuideObjectList.rbegin(); it != _lastGuideObjectList.rend(); ++it) {
        // A node destroyed while it was lifted has nothing left to put back.
        Node* node = it->node.Get();
        if (!node) {
            continue;
        }
        if (auto* lifted = node->GetComponent<GuideObjectController>()) {
            lifted->ShowGuide(false);
        }
        it->parent.ResetParent(*node);
    }
    _lastGuideObjectList.clear();
}

void ExperimentGuideController::ShowFinalStep() {
    // Coming from MoveStep the list is already empty, and this does nothing.
    RestoreLiftedObjects();
    _currentStep = FINAL_STEP;
    ShowStepText();
    // ShowStepText turns this button on for each step above 0, so it can only be hidden after that
    // call.
    Show(LastStepButton, false);
    Show(SkipButton, false);
    Show(NextStepButton, false);
    Show(StartLabButton, true);
}

// Skipping and finishing both end here, so a skipped guide counts as complete too. The lifted
// nodes go back before the root is hidden, or they would vanish along with it.
void ExperimentGuideController::FinishGuide() {
    RestoreLiftedObjects();
    Show(guideRoot, false);
    AppInstance::MarkShowGuideComplete();
    ShowSwitchSpecimenGuide(true, false);
}

// The hints.

engine::RoutineHandle ExperimentGuideController::StartHint(engine::Routine hint) {
    // A component that is not active gets an empty handle: the hint is dropped, not put off until
    // later.
    if (!isActiveAndEnabled()) {
        return {};
    }
    return StartRoutine(std::move(hint));
}

// Ends the rotate, reset and workbench hints, whether waiting or shown. The knob and
// switch-specimen hints run on, as they have stops of their own.
void ExperimentGuideController::StopGuide() {
    Show(guideText, false);
    Show(rotateHand, false);
    Show(workbenchGuides, false);
    Forget(_rotateMicroscopeRoutine);
    Forget(_resetMicroscopeRoutine);
    Forget(_workbenchGuideRoutine);
}

engine::Routine ExperimentGuideController::RotateMicroscopeHint() {
    co_await engine::Seconds(ROTATE_MICROSCOPE_DELAY);
    // The node may have been switched off during the wait.
    if (node().activeSelf()) {
        if (GuideTextController* bubble = guideText.Get()) {
            bubble->ShowGuide(ROTATE_MICROSCOPE_HINT);
        }
        Show(rotateHand, true);
    }
}

// Calls during the wait do not restart the delay. Once the hint has shown, the routine has ended,
// so a further call hides the bubble and begins a new wait.
void ExperimentGuideController::ShowResetMicroscopeGuide() {
    if (_resetMicroscopeRoutine.IsRunning()) {
        return;
    }
    StopGuide();
    _resetMicroscopeRoutine = StartHint(ResetMicroscopeHint());
}

engine::Routine ExperimentGuideController::ResetMicroscopeHint() {
    co_await engine::Seconds(RESET_MICROSCOPE_DELAY);
    GuideTextController* bubble = guideText.Get();
    if (node().activeSelf() && bubble) {
        bubble->ShowGuide(RESET_MICROSCOPE_HINT);
    }
}

void ExperimentGuideController::ShowWorkBenchGuide() {
    if (_workbenchGuideRoutine.IsRunning()) {
        return;
    }
    // Has to precede the start, because it would stop the new routine as well.
    StopGuide();
    _workbenchGuideRoutine = StartHint(WorkbenchHint());
}

engine::Routine ExperimentGuideController::WorkbenchHint() {
    co_await engine::Seconds(WORKBENCH_GUIDE_DELAY);
    if (node().activeSelf()) {
        Show(workbenchGuides, true);
    }
}

// Only the first call gets through. StopKbobGuide leaves the flag set, so a stopped knob hint does
// not come back with the next call.
void ExperimentGuideController::StartKnobGuide() {
    if (_isknobGuideStarted) {
        return;
    }
    _isknobGuideStarted = true;
    if (!_knobGuideRoutine.IsRunning()) {
        _knobGuideRoutine = StartHint(KnobHint());
    }
}

engine::Routine ExperimentGuideController::KnobHint() {
    co_await engine::Seconds(KNOB_GUIDE_DELAY);
    if (node().activeInHierarchy()) {
        Show(knobGuides, true);
    }
}

void ExperimentGuideController::StopKbobGuide() {
    Show(knobGuides, false);
    Forget(_knobGuideRoutine);
}

void ExperimentGuideController::ResetSwitchSpecimenGuide() {
    Forget(_showSwitchSpecimenGuideRoutine);
    Show(switchSpecimenCirlcle, false);
}

// While the dialog is up no wait begins, since FinishGuide asks for this hint itself.
void ExperimentGuideController::WaitShowSwitchSpecimentGuide() {
    if (!IsGuideDialogShowing()) {
        ShowSwitchSpecimenGuide(false, false);
    }
}

// Starts the wait again from zero. The reset must come first, because ShowSwitchSpecimenGuide
// returns at once while the circle is shown.
void ExperimentGuideController::RecoutShowSwitchSpecimenGuide() {
    ResetSwitchSpecimenGuide();
    WaitShowSwitchSpecimentGuide();
}

void ExperimentGuideController::ShowSwitchSpecimenGuide(bool showImmediate, bool stopAuto) {
    if (!switchSpecimenCirlcle || IsShown(switchSpecimenCirlcle)) {
        return;
    }
    // A hint still waiting is replaced, so the options of the latest call decide.
    Forget(_showSwitchSpecimenGuideRoutine);
    _showSwitchSpecimenGuideRoutine = StartHint(SwitchSpecimenHint(showImmediate, stopAuto));
}

engine::Routine ExperimentGuideController::SwitchSpecimenHint(bool showImmediate, bool stopAuto) {
    if (!showImmediate) {
        co_await engine::Seconds(SWITCH_SPECIMEN_GUIDE_DELAY);
        // If the overlay is up when the delay ends, a full delay is counted again after loading,
        // so the circle does not appear the moment the bench does.
        if (IsShellLoading()) {
            co_await engine::While([this] { return IsShellLoading(); });
            co_await engine::Seconds(SWITCH_SPECIMEN_GUIDE_DELAY);
        }
    }
    // Even an immediate hint waits until the guide root is hidden.
    co_await engine::While([this] { return IsShown(guideRoot); });
    Show(switchSpecimenCirlcle, true);
    // Without stopAuto the circle stays until ResetSwitchSpecimenGuide hides it.
    if (stopAuto) {
        co_await engine::Seconds(SWITCH_SPECIMEN_GUIDE_DELAY);
        Show(switchSpecimenCirlcle, false);
    }
}

// No shell on this node counts as not loading, so the wait above cannot hang on a missing one.
bool ExperimentGuideController::IsShellLoading() const {
    auto* shell = node().GetComponent<BaseLaboratoryController>();
    return shell && shell->IsShowLoading();
}

}  // namespace ktplox
