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
    RunAndStepBack(doWXLoginAction);
}

void WXLoginPageController::DoEasyLogin() { RunAndStepBack(doEasyLoginAction); }

void WXLoginPageController::DoPhoneLogin() { RunAndStepBack(doPhoneLoginAction); }

void WXLoginPageController::OpenPrivacyWeb() { AppInstance::OpenPrivacyWeb(); }

void WXLoginPageController::OpenPermissionWeb() { AppInstance::OpenPermissionWeb(); }

void WXLoginPageController::RunAndStepBack(const std::function<void()>& action) {
    // Held first: the action may push a page, and the step back may pop this one.
    engine::Ref<WidgetsController> stack = widgetsController;
    if (action) {
        action();
    }
    if (stack) {
        stack->NavigationBack();
    }
}

}  // namespace ktplox
