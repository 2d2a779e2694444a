/*
 * Reports the showing and the answer of a leave-or-stay box and hands the answer to a callback
 * that is used once. Start connects the buttons to the click methods, which differ only in what
 * they pass to Answer: closing and refusing both give false but are reported as different results.
 */
#include "app/widgets/QuitLabMessageBoxController.h"

#include <utility>

#include "app/foundation/ReportManager.h"
#include "app/widgets/UINodeExtensions.h"

namespace ktplox {

// Reported here and not in Start, so that a box shown a second time is reported again.
void QuitLabMessageBoxController::OnEnable() {
    ReportManager::Manager().ReportAction(ReportManager::Action::QuitLab, RESULT_SHOWN);
}

void QuitLabMessageBoxController::Start() {
    const engine::Node* dialog = UINodeExtensions::FindChildNode(&node(), "AlertDialog");
    UINodeExtensions::SetUIButton(&node(), [this] { OnNegativeClick(); });
    UINodeExtensions::SetUIButton(UINodeExtensions::FindChildNode(dialog, "NegativeButton"),
                                  [this] { OnNegativeClick(); });
    UINodeExtensions::SetUIButton(UINodeExtensions::FindChildNode(dialog, "PositiveButton"),
                                  [this] { OnPositiveClick(); });
    UINodeExtensions::SetUIButton(UINodeExtensions::FindChildNode(dialog, "CloseButton"), [this] { OnCloseClick(); });
}

void QuitLabMessageBoxController::OnCloseClick() { Answer(RESULT_CLOSED, false); }

void QuitLabMessageBoxController::OnPositiveClick() { Answer(RESULT_CONFIRMED, true); }

void QuitLabMessageBoxController::OnNegativeClick() { Answer(RESULT_REFUSED, false); }

void QuitLabMessageBoxController::Answer(std::int32_t result, bool positive) {
    ReportManager::Manager().ReportAction(ReportManager::Action::QuitLab, result);
    // Hidden before the callback runs, so a callback that shows the box again leaves it open.
    node().SetActive(false);
    // Taken first: the answer may leave the scene or set a new callback.
    auto action = std::exchange(onMessageBoxAction, nullptr);
    if (action) {
        action(positive);
    }
}

}  // namespace ktplox
