/*
 * On start, builds a page with makePage only if its node has a page stack.
 */
#include "main/ControlsTestLauncher.h"

#include "app/widgets/WidgetsController.h"

namespace ktplox {

void ControlsTestLauncher::Start() {
    auto* stack = node().GetComponent<WidgetsController>();
    if (stack && makePage) {
        stack->PushPage(makePage(), false);
    }
}

}  // namespace ktplox
