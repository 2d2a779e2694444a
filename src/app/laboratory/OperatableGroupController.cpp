/*
 * Swaps the halo picture as PanelControl reports a press or a release, and passes taps on the name
 * button to the experiment guide. The guide is looked up at each tap, so the listener keeps no
 * pointer to it.
 */
#include "app/laboratory/OperatableGroupController.h"

#include "app/laboratory/ExperimentGuideController.h"
#include "app/widgets/UINodeExtensions.h"

namespace ktplox {

void OperatableGroupController::Start() {
    _halo = UINodeExtensions::FindChildComponent<engine::ui::Image>(this, "Halo");
    if (engine::ui::Button* button = nameButton.Get()) {
        // Touching a group counts as using the microscope.
        button->onClick.AddListener([] {
            if (ExperimentGuideController* guide = ExperimentGuideController::Current()) {
                guide->RecoutShowSwitchSpecimenGuide();
            }
        });
    }
}

void OperatableGroupController::UpdateState(bool pressed) {
    if (engine::ui::Image* halo = _halo.Get()) {
        halo->sprite = pressed ? pressedHaloImage : normalHaloImage;
    }
}

}  // namespace ktplox
