/*
 * Forwards the choice to onFinish, which stays set; hiding the dialog is left to its owner.
 */
#include "app/startup/PrivacyAgreeConfirmDialogController.h"

namespace ktplox {

void PrivacyAgreeConfirmDialogController::OnCancelButtonClick() {
    if (onFinish) {
        onFinish(false);
    }
}

void PrivacyAgreeConfirmDialogController::OnAgreeButtonClick() {
    if (onFinish) {
        onFinish(true);
    }
}

}  // namespace ktplox
