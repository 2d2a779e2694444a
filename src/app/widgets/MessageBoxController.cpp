/*
 * Fills in a yes/no box, shows it and passes the answer to the waiting actions. Start connects the
 * buttons to Answer; ShowMessageBox writes the texts, queues the action and only then activates
 * the node. Answer hides the node and runs what was queued.
 */
#include "app/widgets/MessageBoxController.h"

#include "app/widgets/UINodeExtensions.h"
#include "app/widgets/UINodeUtils.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"

namespace ktplox {
namespace {

void UpdateLabel(const engine::Node* dialog, const char* buttonName, const std::string& label) {
    if (!label.empty()) {
        UINodeUtils::UpdateText(UINodeExtensions::FindChildNode(dialog, buttonName, "Text"), label);
    }
}

}  // namespace

void MessageBoxController::Start() {
    // The listeners hold a Ref instead of a bare this, so a click that comes after the controller
    // is gone does nothing.
    const engine::Ref<MessageBoxController> self(this);
    const auto answer = [self](bool positive) {
        return [self, positive] {
            if (self) {
                self->Answer(positive);
            }
        };
    };
    const engine::Node* dialog = UINodeExtensions::FindChildNode(&node(), "AlertDialog");
    // Both buttons mean no: the one on the box node itself and the panel's negative one. Either
    // may be absent.
    for (auto* button : {node().GetComponent<engine::ui::Button>(),
                         UINodeExtensions::FindChildComponent<engine::ui::Button>(dialog, "NegativeButton")}) {
        if (button) {
            button->onClick.AddListener(answer(false));
        }
    }
    if (auto* positive = UINodeExtensions::FindChildComponent<engine::ui::Button>(dialog, "PositiveButton")) {
        positive->onClick.AddListener(answer(true));
    }
}

void MessageBoxController::ShowMessageBox(const std::string& title, const std::string& message,
                                          std::function<void(bool)> action) {
    ShowMessageBox(title, message, DEFAULT_POSITIVE_TEXT, DEFAULT_NEGATIVE_TEXT, std::move(action));
}

void MessageBoxController::ShowMessageBox(const std::string& title, const std::string& message,
                                          const std::string& positiveButton, const std::string& negativeButton,
                                          std::function<void(bool)> action) {
    // Looked up on each call and not kept from Start, so filling the box does not depend on Start
    // having run.
    const engine::Node* dialog = UINodeExtensions::FindChildNode(&node(), "AlertDialog");
    if (!dialog) {
        return;
    }
    UINodeUtils::UpdateText(UINodeExtensions::FindChildNode(dialog, "TopTitle", "Title"), title);
    UINodeUtils::UpdateChildText(dialog, "MessageText", message);
    UpdateLabel(dialog, "PositiveButton", positiveButton);
    UpdateLabel(dialog, "NegativeButton", negativeButton);
    if (action) {
        onMessageBoxAction.Add(std::move(action));
    }
    node().SetActive(true);
}

void MessageBoxController::OnPositiveClick() { Answer(true); }

void MessageBoxController::OnNegativeClick() { Answer(false); }

void MessageBoxController::Answer(bool positive) {
    // Hidden before the actions run; the other way round, an action that shows the box again would
    // see it closed at once.
    node().SetActive(false);
    // An action that shows the box again keeps its own callback.
    onMessageBoxAction.InvokeOnce(positive);
}

}  // namespace ktplox
