#include "app/startup/WXLoginPageController.h"

#include "app/foundation/AppInstance.h"
#include "app/foundation/BridgeUtils.h"
#include "app/widgets/WidgetsController.h"

namespace ktplox {
namespace {

void Wire(const engine::Ref<engine::ui::Button>& button, std::function<void()> onClick) {
    if (button) {
        button->onClick.AddListener(std::move(onClick));
    }
}

}  // namespace

void WXLoginPageController::Start() {
    BasePageController::Start();
    Wire(backButton, [this] {
        if (WidgetsController* stack = widgetsController.Get()) {
            stack->NavigationBack();
        }
    });
    Wire(loginButton, [this] { DoWXLogin(); });
    Wire(easyLoginButton, [this] { DoEasyLogin(); });
    Wire(phoneLoginButton, [this] { DoPhoneLogin(); });
    if (privacyCheckbox) {
        privacyCheckbox->SetIsOn(AppInstance::IsLoginPrivacyChecked());
    }
}

void WXLoginPageController::DoWXLogin() {
    if (!privacyCheckbox || !privacyCheckbox->isOn()) {
        BridgeUtils::ShowToast(PRIVACY_UNCHECKED_TOAST);
        return;
    }
    // Stored as the phone login stores it: the stored login is restored at
    // the next start only when the consent is.
    AppInstance::SetPrivacyAgree(true);
    LeaveAndRun(doWXLoginAction);
}

void WXLoginPageController::DoEasyLogin() { LeaveAndRun(doEasyLoginAction); }

void WXLoginPageController::DoPhoneLogin() { LeaveAndRun(doPhoneLoginAction); }

void WXLoginPageController::OpenPrivacyWeb() { AppInstance::OpenPrivacyWeb(); }

void WXLoginPageController::OpenPermissionWeb() { AppInstance::OpenPermissionWeb(); }

// The page leaves the stack before the action runs: a step back after the
// action would pop the page the action pushed (the phone login) instead.
void WXLoginPageController::LeaveAndRun(const std::function<void()>& action) {
    const std::function<void()> run = action;
    if (WidgetsController* stack = widgetsController.Get()) {
        stack->PopPage(&node());
    }
    if (run) {
        run();
    }
}

}  // namespace ktplox
