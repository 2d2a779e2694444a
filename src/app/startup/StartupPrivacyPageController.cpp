/*
 * Forwards the dialog's answer through ShowNext to onFinish, if one is set. The dialog's callback
 * holds a reference it can test, so an answer after the page has gone is dropped.
 */
#include "app/startup/StartupPrivacyPageController.h"

#include "app/startup/PrivacyDialogController.h"

namespace ktplox {

void StartupPrivacyPageController::Start() {
    BasePageController::Start();
    if (PrivacyDialogController* dialog = privacyDialogController.Get()) {
        dialog->onFinish = [self = engine::Ref<StartupPrivacyPageController>(this)](bool agree) {
            if (self) {
                self->ShowNext(agree);
            }
        };
    }
}

void StartupPrivacyPageController::ShowNext(bool agree) {
    if (onFinish) {
        onFinish(agree);
    }
}

}  // namespace ktplox
