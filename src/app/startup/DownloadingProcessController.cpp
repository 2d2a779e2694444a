/*
 * Draws a percentage as a progress bar by changing the width of a mask and moving an optional
 * marker. Start looks up the parts and prepares the fill picture; UpdateProcessUI then works from
 * the bar's current width.
 */
#include "app/startup/DownloadingProcessController.h"

#include "app/foundation/FormatText.h"
#include "app/widgets/UINodeExtensions.h"
#include "app/widgets/UINodeUtils.h"

namespace ktplox {

void DownloadingProcessController::Start() { InitProcessCompoment(); }

void DownloadingProcessController::InitProcessCompoment() {
    _processGroup = &node();
    _processMarkImage = UINodeExtensions::FindChildNode(_processGroup, "MarkImage");
    if (_processMarkImage) {
        _processMarkImage->SetActive(showProcessMarkImage);
    }
    _processMask = UINodeExtensions::FindChildNode(_processGroup, "Process", "Process");
    if (_processMask) {
        const float fullWidth = UINodeExtensions::GetUIElementSize(_processGroup).value_or(glm::vec2{0, 0}).x;
        UINodeExtensions::SetUIElementWidth(UINodeExtensions::FindChildNode(_processMask, "Image"), fullWidth);
    }
}

void DownloadingProcessController::UpdateProcessUI(std::int32_t percent) {
    // Before Start has run there is no group node yet, so an early update is dropped.
    if (percent <= 0 || !_processGroup) {
        return;
    }
    if (!_processGroup->activeSelf()) {
        _processGroup->SetActive(true);
    }
    const float groupWidth = UINodeExtensions::GetUIElementSize(_processGroup).value_or(glm::vec2{0, 0}).x;
    // A bar 800 wide at 25 percent gives 200, used both as the marker's x and the mask's width.
    // Nothing caps the percent here, so callers keep it to 100.
    const float width = groupWidth * static_cast<float>(percent) / 100.0f;
    if (showProcessMarkImage && _processMarkImage) {
        UINodeExtensions::SetUIElementPositionX(_processMarkImage, width);
        UINodeUtils::UpdateChildText(_processMarkImage, "Text", FormatText("{0}%", percent));
    }
    if (_processMask) {
        UINodeExtensions::SetUIElementWidth(_processMask, width);
    }
}

}  // namespace ktplox
