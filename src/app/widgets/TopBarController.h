#pragma once

#include <functional>
#include <string>

#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace ktplox {

class WidgetsController;

// A page's title bar, on its "TopBar" node, with the direct children "Text"
// (the title) and "Back" (the back button). Its title and the back button's
// visibility are applied when the bar starts; backable is read again at
// each click.
class TopBarController : public engine::Component {
public:
    bool backable = false;
    std::string title;

    // Unlike a write to title, shown at once also when the bar has started:
    // for titles that follow data.
    void SetTitle(std::string text);
    // When set, a click on the back button runs this alone.
    std::function<void()> onBackButtonClick;

protected:
    void Start() override;

private:
    // Goes back on the stack; never asks the scene and never quits.
    void OnBackButtonClicked();

    engine::Ref<WidgetsController> _widgetsController;
    engine::Ref<engine::ui::Text> _titleText;
    engine::Ref<engine::ui::Button> _backButton;
};

}  // namespace ktplox
