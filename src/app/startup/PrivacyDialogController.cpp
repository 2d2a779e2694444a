/*
 * Collects consent, asking for confirmation when the box is unticked. Ticked agreement and a
 * confirmed one both go through Agree, which stores the answer before Finish loads device info and
 * calls the owner.
 */
#include "app/startup/PrivacyDialogController.h"

#include "app/foundation/AppInstance.h"
#include "app/foundation/BridgeUtils.h"
#include "app/startup/PrivacyAgreeConfirmDialogController.h"

namespace ktplox {

void PrivacyDialogController::Start() {
    if (PrivacyAgreeConfirmDialogController* confirm = privacyAgreeConfirmDialogController.Get()) {
        // The confirmation dialog keeps this callback, so it holds a Ref and tests it; a bare this
        // could dangle.
        confirm->onFinish = [self = engine::Ref<PrivacyDialogController>(this)](bool agree) {
            if (self) {
                self->OnAgreeConfirmFinish(agree);
            }
        };
        confirm->node().SetActive(false);
    }
}

void PrivacyDialogController::OnPrivacyButtonClick() { AppInstance::OpenPrivacyWeb(); }

void PrivacyDialogController::OnPermissionButtonClick() { AppInstance::OpenPermissionWeb(); }

void PrivacyDialogController::OnDisagreeButtonClick() {
    AppInstance::SetPrivacyAgree(false);
    Finish(false);
}

void PrivacyDialogController::OnAgreeButtonClick() {
    // A missing check box counts as unticked. Without a confirmation dialog the toast is the
    // fallback, and no answer is given.
    if (privacyCheckBox && privacyCheckBox->isOn()) {
        Agree();
    } else if (PrivacyAgreeConfirmDialogController* confirm = privacyAgreeConfirmDialogController.Get()) {
        confirm->node().SetActive(true);
    } else {
        BridgeUtils::ShowToast(UNCHECKED_TOAST);
    }
}

// Cancelling only closes the confirmation: nothing is stored and onFinish is not called, so the
// user can still choose.
void PrivacyDialogController::OnAgreeConfirmFinish(bool agree) {
    if (PrivacyAgreeConfirmDialogController* confirm = privacyAgreeConfirmDialogController.Get()) {
        confirm->node().SetActive(false);
    }
    if (agree) {
        Agree();
    }
}

void PrivacyDialogController::Agree() {
    AppInstance::SetPrivacyAgree(true);
    Finish(true);
}

void PrivacyDialogController::Finish(bool agree) {
    BridgeUtils::LoadDeviceInfo(agree);
    if (onFinish) {
        onFinish(agree);
    }
}

}  // namespace ktplox
