/*
 * Asks for consent before a one-tap login. The tick box is loaded from the stored consent, and a
 * confirmation with the box ticked stores the consent, hides the dialog and runs the callback.
 */
#include "app/startup/EasyLoginDialogController.h"

#include "app/foundation/AppInstance.h"
#include "app/foundation/BridgeUtils.h"

namespace ktplox {

void EasyLoginDialogController::OnEnable() { ShowStoredConsent(); }

void EasyLoginDialogController::ShowStoredConsent() {
    if (engine::ui::Toggle* box = privacyCheckBox.Get()) {
        // Set without notifying, so listeners don't take this refresh for a user's tick.
        box->SetIsOnWithoutNotify(AppInstance::IsLoginPrivacyChecked());
    }
}

void EasyLoginDialogController::ShowDialog() {
    ShowStoredConsent();
    node().SetActive(true);
}

void EasyLoginDialogController::OnCloseClicked() { node().SetActive(false); }

void EasyLoginDialogController::OnEasyLoginClick() {
    const engine::ui::Toggle* box = privacyCheckBox.Get();
    // A missing box counts as unticked, so login can't proceed without it.
    if (!box || !box->isOn()) {
        BridgeUtils::ShowToast(PRIVACY_UNCHECKED_TOAST);
        return;
    }
    // Consent is stored before the callback runs, so the login it starts already finds it.
    AppInstance::SetPrivacyAgree(true);
    node().SetActive(false);
    if (onEasyLoginClick) {
        onEasyLoginClick();
    }
}

void EasyLoginDialogController::OnPrivacyButtonClick() { AppInstance::OpenPrivacyWeb(); }

void EasyLoginDialogController::OnPermissionButtonClick() { AppInstance::OpenPermissionWeb(); }

}  // namespace ktplox
