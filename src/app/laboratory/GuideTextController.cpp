/*
 * Shows and hides the bubble by switching its own node; the width is fitted after the new text is
 * set.
 */
#include "app/laboratory/GuideTextController.h"

#include "app/widgets/UINodeExtensions.h"

namespace ktplox {

void GuideTextController::ShowGuide(const std::string& hint) {
    node().SetActive(true);
    if (engine::ui::Text* label = text.Get()) {
        label->SetText(hint);
        UINodeExtensions::AdjustWidth(label);
    }
}

void GuideTextController::OnGuideClick() { node().SetActive(false); }

}  // namespace ktplox
