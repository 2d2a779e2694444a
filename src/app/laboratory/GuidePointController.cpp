/*
 * Brings a mark to its end in Done, reached from the countdown in Update or from a tap;
 * autoWaitSeconds decides which of the two counts.
 */
#include "app/laboratory/GuidePointController.h"

#include "app/foundation/AppLogger.h"
#include "app/widgets/UINodeExtensions.h"
#include "app/widgets/UINodeUtils.h"
#include "engine/core/Time.h"

namespace ktplox {

void GuidePointController::Start() {
    if (autoAdjustTextWidth) {
        UINodeExtensions::AdjustWidth(UINodeExtensions::FindChildComponent<engine::ui::Text>(this, "GuideText", "Text"));
    }
    timeRemain = autoWaitSeconds;
}

void GuidePointController::Update() {
    // Testing timeRemain keeps Done from running again on later frames.
    if (autoWaitSeconds <= 0.0f || timeRemain <= 0.0f || !node().activeInHierarchy()) {
        return;
    }
    timeRemain -= engine::Time::deltaTime();
    if (timeRemain <= 0.0f) {
        Done();
    }
}

void GuidePointController::ShowGuide(bool show) {
    node().SetActive(show);
    if (worldSpaceCanvas) {
        worldSpaceCanvas->node().SetActive(show);
    }
}

void GuidePointController::OnMarkClick() {
    if (autoWaitSeconds <= 0.0f) {
        Done();
    }
}

void GuidePointController::Done() {
    AppLogger::Default().Verbose("guide " + node().name() + " done, next");
    // Closing comes before onNext, so a callback that shows this mark again is not undone.
    if (autoCloseWhenClick) {
        ShowGuide(false);
    }
    if (onNext) {
        onNext();
    }
}

}  // namespace ktplox
