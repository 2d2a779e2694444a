/*
 * Registers itself as the current tour controller at the start, then switches off marks and
 * blockers. IsGuiding goes through that registration, so it answers false when no controller is
 * registered.
 */
#include "app/laboratory/LaboratoryGuideController.h"

#include "app/laboratory/GuidePointController.h"
#include "app/widgets/UINodeUtils.h"

namespace ktplox {

bool LaboratoryGuideController::IsGuiding() { return _current && _current->_isShowGuide; }

void LaboratoryGuideController::Start() {
    _current = this;
    for (GuidePointController* point : GuidePoints()) {
        // A mark not set in the scene comes back as null from GuidePoints.
        if (point) {
            point->ShowGuide(false);
        }
    }
    UINodeUtils::UpdateNodeActive(experimentBenchGuideBlocker.Get(), _isShowGuide);
    UINodeUtils::UpdateNodeActive(controlPanelGuideBlocker.Get(), _isShowGuide);
}

void LaboratoryGuideController::OnDestroy() {
    // Clears the registration only if it is still its own, so a controller that started later
    // stays current when an older one is destroyed.
    if (_current == this) {
        _current = nullptr;
    }
}

std::array<GuidePointController*, LaboratoryGuideController::GUIDE_POINT_COUNT>
LaboratoryGuideController::GuidePoints() const {
    // The list must match GUIDE_POINT_COUNT: too many entries do not compile, and too few leave
    // null ones at the end.
    return {specimenTitleGuide.Get(),    choiceSpecimenGuide.Get(),   detaillWindowGuide.Get(),
            bottomGuide.Get(),           controlPanelGuide.Get(),     scrollControllGuide.Get(),
            resetGuide.Get(),            switchModeGuide.Get(),       knobGuide.Get(),
            scrollKnobGuide.Get(),       platformGuide.Get(),         movePlatformGuide.Get(),
            captureSliceGuide.Get(),     captureMoreSliceGuide.Get(), teachingDeskGuide.Get(),
            specimentStoryGuide.Get(),   learnStoryGuide.Get(),       gotoExperimentBenchGuide.Get(),
            workBenchGuide.Get(),        choiceImageGuide.Get(),      generateReportGuide.Get()};
}

}  // namespace ktplox
