/*
 * Turns a tap into popping whichever page is on top, through a listener that tests its Ref to the
 * controller and then the pages controller before using them.
 */
#include "app/laboratory/FullscreenModeController.h"

#include "app/widgets/WidgetsController.h"
#include "engine/ui/Button.h"

namespace ktplox {

void FullscreenModeController::Start() {
    BasePageController::Start();
    if (auto* button = node().GetComponent<engine::ui::Button>()) {
        button->onClick.AddListener([self = engine::Ref<FullscreenModeController>(this)] {
            if (WidgetsController* pages = self ? self->widgetsController.Get() : nullptr) {
                pages->PopTopPage();
            }
        });
    }
}

}  // namespace ktplox
