/*
 * Turns a button press into a stored consent answer and passes it on. The agree and disagree
 * handlers save the choice first and then call Finish, which reports it, loads device info and
 * calls the owner last, so the owner's handler runs after the rest is done.
 */
#include "app/startup/NewPrivacyDialogController.h"

#include <utility>

#include "app/foundation/AppInstance.h"
#include "app/foundation/BridgeUtils.h"
#include "app/foundation/BussinessReport.h"

namespace ktplox {

void NewPrivacyDialogController::OnPrivacyButtonClick() { AppInstance::OpenPrivacyWeb(); }

void NewPrivacyDialogController::OnPermissionButtonClick() { AppInstance::OpenPermissionWeb(); }

void NewPrivacyDialogController::OnDisagreeButtonClick() {
    AppInstance::SetPrivacyAgree(false);
    Finish(false);
}

void NewPrivacyDialogController::OnAgreeButtonClick() {
    AppInstance::SetPrivacyAgree(true);
    Finish(true);
}

void NewPrivacyDialogController::Finish(bool agree) {
    // The same answer is reported to one of two places, depending on who owns the dialog.
    if (startup) {
        BussinessReport::Reporter().StartupPrivacyResult(agree);
    } else {
        BussinessReport::Reporter().LoginPrivacyResult(agree);
    }
    BridgeUtils::LoadDeviceInfo(agree);
    // Taken out first: the owner may register again from inside its handler.
    if (auto finish = std::exchange(onFinish, nullptr)) {
        finish(agree);
    }
}

}  // namespace ktplox
