#pragma once

#include <functional>

#include "app/widgets/BasePageController.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Toggle.h"

namespace ktplox {

// The login choice: WeChat, the carrier's one-tap login, or the phone and
// an SMS code. The page leaves the page stack and runs the action its
// creator set for the choice; the logins themselves are the scene's.
class WXLoginPageController : public BasePageController {
public:
    static constexpr const char* PRIVACY_UNCHECKED_TOAST = "请勾选\"我已阅读并同意隐私协议和用户协议\"";

    // Each optional, set by the template.
    engine::Ref<engine::ui::Button> backButton;
    engine::Ref<engine::ui::Button> loginButton;
    engine::Ref<engine::ui::Toggle> privacyCheckbox;
    engine::Ref<engine::ui::Button> easyLoginButton;
    engine::Ref<engine::ui::Button> phoneLoginButton;

    // Set by the page's creator; each may be empty.
    std::function<void()> doWXLoginAction;
    std::function<void()> doEasyLoginAction;
    std::function<void()> doPhoneLoginAction;

    // WeChat needs the consent box ticked.
    void DoWXLogin();
    void DoEasyLogin();
    void DoPhoneLogin();
    void OpenPrivacyWeb();
    void OpenPermissionWeb();

protected:
    void Start() override;

private:
    void LeaveAndRun(const std::function<void()>& action);
};

}  // namespace ktplox
