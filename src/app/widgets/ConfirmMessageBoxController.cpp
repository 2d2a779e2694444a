/*
 * Shows a message box with one button and runs the waiting callbacks when it is acknowledged.
 * Start wires the full-screen button and the confirm button to the same handler. ShowMessageBox
 * fills in the texts, queues the action and activates the node; the handler hides the node and
 * then calls the queue.
 */
#include "app/widgets/ConfirmMessageBoxController.h"

#include "app/widgets/UINodeExtensions.h"
#include "app/widgets/UINodeUtils.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"

namespace ktplox {

void ConfirmMessageBoxController::Start() {
    // The listeners hold a Ref instead of a bare this, so a click after the component is gone
    // finds it empty and does nothing.
    const engine::Ref<ConfirmMessageBoxController> self(this);
    for (auto* button : {node().GetComponent<engine::ui::Button>(),
                         UINodeExtensions::FindChildComponent<engine::ui::Button>(&node(), "AlertDialog",
                                                                                  "ConfirmButton")}) {
        if (button) {
            button->onClick.AddListener([self] {
                if (self) {
                    self->OnConfirmButtonClick();
                }
            });
        }
    }
}

void ConfirmMessageBoxController::ShowMessageBox(const std::string& title, const std::string& message,
                                                 const std::string& buttonText, std::function<void()> action) {
    const engine::Node* dialog = UINodeExtensions::FindChildNode(&node(), "AlertDialog");
    if (!dialog) {
        return;
    }
    UINodeUtils::UpdateChildText(dialog, "Title", title);
    UINodeUtils::UpdateChildText(dialog, "MessageText", message);
    if (!buttonText.empty()) {
        UINodeUtils::UpdateText(UINodeExtensions::FindChildNode(dialog, "ConfirmButton", "Text"), buttonText);
    }
    // Actions add up: showing the box twice before a tap runs both on that tap.
    if (action) {
        onMessageBoxAction.Add(std::move(action));
    }
    node().SetActive(true);
}

void ConfirmMessageBoxController::OnConfirmButtonClick() {
    // Hidden before the callbacks run; the other way round, an action that shows the box again
    // would see it closed at once.
    node().SetActive(false);
    // An action that shows the box again keeps its own callback.
    onMessageBoxAction.InvokeOnce();
}

}  // namespace ktplox
