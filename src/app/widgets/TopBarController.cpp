/*
 * Applies a page's title and back button, then turns back clicks into a callback or a step back on
 * the page stack. Start looks up the stack, the label and the button; SetTitle called before that
 * only stores the text, which Start then shows.
 */
#include "app/widgets/TopBarController.h"

#include "app/widgets/UINodeExtensions.h"
#include "app/widgets/WidgetsController.h"

namespace ktplox {

void TopBarController::Start() {
    _widgetsController = WidgetsController::Current();
    _titleText = UINodeExtensions::FindChildComponent<engine::ui::Text>(&node(), "Text");
    // An empty title leaves the scene's own text in place.
    if (engine::ui::Text* text = _titleText.Get(); text && !title.empty()) {
        text->SetText(title);
    }
    _backButton = UINodeExtensions::FindChildComponent<engine::ui::Button>(&node(), "Back");
    if (engine::ui::Button* button = _backButton.Get()) {
        button->node().SetActive(backable);
        button->onClick.AddListener([self = engine::Ref<TopBarController>(this)] {
            if (self) {
                self->OnBackButtonClicked();
            }
        });
    }
}

void TopBarController::SetTitle(std::string text) {
    title = std::move(text);
    if (engine::ui::Text* label = _titleText.Get()) {
        label->SetText(title);
    }
}

void TopBarController::OnBackButtonClicked() {
    // The callback takes precedence and runs even when backable is false.
    if (onBackButtonClick) {
        onBackButtonClick();
        return;
    }
    if (WidgetsController* stack = _widgetsController.Get(); stack && backable) {
        stack->NavigationBack();
    }
}

}  // namespace ktplox
