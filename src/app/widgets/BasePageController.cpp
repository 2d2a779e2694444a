/*
 * Connects a page to its stack, its top bar and its loading overlay, references that may be empty
 * and are checked before use. ShowLoading and HideLoading share a counter that decides when the
 * overlay goes away. Start finds the top bar if none was set, passes it the back setting and hides
 * the overlay, while page changes are handed to the stack.
 */
#include "app/widgets/BasePageController.h"

#include <algorithm>

#include "app/widgets/TopBarController.h"
#include "app/widgets/UINodeExtensions.h"
#include "app/widgets/UINodeUtils.h"
#include "app/widgets/WidgetsController.h"

namespace ktplox {

void BasePageController::ShowLoading() {
    ++_loadingStep;
    UINodeUtils::UpdateNodeActive(loadingDialog.Get(), true);
}

void BasePageController::HideLoading() {
    // Kept at 0 or above: at -1 after an extra hide, the next show would give 0 and its hide -1,
    // and the overlay would never close.
    _loadingStep = std::max(_loadingStep - 1, 0);
    if (_loadingStep == 0) {
        UINodeUtils::UpdateNodeActive(loadingDialog.Get(), false);
    }
}

void BasePageController::PushPage(engine::Node* page, bool pageBackable) {
    if (WidgetsController* stack = widgetsController.Get()) {
        stack->PushPage(page, pageBackable, true);
    }
}

bool BasePageController::IsModalDialogPresent() const { return loadingDialog && loadingDialog->activeSelf(); }

void BasePageController::SetTopBarTitle(const std::string& title) {
    if (TopBarController* bar = topBar.Get()) {
        bar->title = title;
    }
}

void BasePageController::Popup() {
    // Held here: the pop may destroy this page, which clears the field.
    if (WidgetsController* stack = widgetsController.Get()) {
        stack->PopTopPage();
    }
}

engine::ui::Canvas* BasePageController::Canvas() const { return UINodeExtensions::FindUIRootCanvas(&node()); }

engine::ui::CanvasScaler* BasePageController::CanvasScaler() const {
    const engine::ui::Canvas* canvas = Canvas();
    return canvas ? canvas->node().GetComponent<engine::ui::CanvasScaler>() : nullptr;
}

float BasePageController::CanvasScaleFactor() const {
    const engine::ui::Canvas* canvas = Canvas();
    return canvas ? canvas->scaleFactor() : 1.0f;
}

void BasePageController::Start() {
    if (!topBar) {
        topBar = UINodeExtensions::FindChildComponent<TopBarController>(&node(), "TopBar");
    }
    if (TopBarController* bar = topBar.Get()) {
        // Copied once, so backable must be set before the page starts; a later change does not
        // reach the bar from here.
        bar->backable = backable;
    }
    UINodeUtils::UpdateNodeActive(loadingDialog.Get(), false);
    isStarted = true;
}

// From here on PushPage and Popup do nothing.
void BasePageController::OnDestroy() { widgetsController = nullptr; }

}  // namespace ktplox
