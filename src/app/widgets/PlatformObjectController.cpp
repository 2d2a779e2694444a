/*
 * Deactivates its own node at start and on enabling when Invisible() holds; nothing here
 * reactivates it.
 */
#include "app/widgets/PlatformObjectController.h"

namespace ktplox {

void PlatformObjectController::OnEnable() { UpdateState(); }

void PlatformObjectController::Start() { UpdateState(); }

void PlatformObjectController::UpdateState() {
    if (Invisible()) {
        node().SetActive(false);
    }
}

}  // namespace ktplox
