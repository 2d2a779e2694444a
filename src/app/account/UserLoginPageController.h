#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/account/PhoneNumber.h"
#include "app/account/VerifyCodeCountdown.h"
#include "app/widgets/BasePageController.h"
#include "app/widgets/ImageButton.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Task.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace ktplox {

class NewPrivacyDialogController;
class UserInfo;

// A phone and SMS-code page. With isForLoggedIn false (log-off mode) it
// confirms the deletion of the logged-in account: the user asks for a code,
// submits it and the account is deleted on the server; onLogoffFinish then
// runs. In login mode (the default) it is a plain phone login that asks for
// the privacy consent first and hands the user to onLoginFinish.
class UserLoginPageController : public BasePageController {
public:
    static constexpr std::size_t PHONE_CHARACTER_COUNT = PhoneNumber::CHARACTER_COUNT;

    engine::Ref<engine::ui::Text> topLogo;
    engine::Ref<engine::ui::InputField> phoneInputField;
    engine::Ref<engine::ui::InputField> verifyCodeInputField;
    engine::Ref<engine::ui::Button> getVerifyCodeButton;
    engine::Ref<engine::ui::Button> reGetVerifyCodeButton;
    engine::Ref<engine::ui::Button> loginButton;
    engine::Ref<ImageButton> logoffButton;
    engine::Ref<ImageButton> cancelButton;
    engine::Ref<engine::Node> loginPrivacyAndPermissionNotify;
    // Login mode: the consent dialog and the consent tick.
    engine::Ref<NewPrivacyDialogController> privacyDialogController;
    engine::Ref<engine::ui::Toggle> privacyCheckBox;
    // Set by the creator before the page starts.
    bool isForLoggedIn = true;
    engine::Event<std::shared_ptr<UserInfo>> onLoginFinish;
    engine::Event<> onLogoffFinish;

    static bool IsValidPhone(std::string_view value) { return PhoneNumber::IsValid(value); }
    bool IsInputValidPhone() const;

    // Both code buttons.
    void GetVerifyCode();
    // The submit button of the mode.
    virtual void DoLoginAction();
    // The agreement links of the login template.
    virtual void OnPrivacyButtonClick();
    virtual void OnPermissionButtonClick();

protected:
    void Start() override;
    void Update() override;

    virtual void OnVerifyCodeInputFieldValueChanged(const std::string& code);
    virtual void OnStartGetVerifyCode(const std::string&) {}
    virtual void OnGetVerifyCodeSuccess(const std::string&) {}
    virtual void UpdateGetVerifyCodeButton();
    virtual void OnLoginFail() {}
    virtual void OnPrivacyFinish(bool granted);

private:
    void OnPhoneInputFieldValueChanged();
    void UpdateSubmitButton();
    std::string PhoneText() const;
    engine::Task<void> RequestVerifyCode(std::string phone);
    engine::Task<void> Logoff(std::string code);
    engine::Task<void> Login(std::string code);
    void SetupPrivacyCheckBox();
    bool IsPrivacyChecked() const;
    // Shows the consent dialog; a granted consent then runs the action.
    void AskForConsent(std::function<void()> onGranted);

    VerifyCodeCountdown _countdown;
    bool _requestVerifyCodeOnce = false;
    // A login or log-off is under way; a second submit meanwhile is ignored.
    bool _isSubmitting = false;
    std::int64_t _startShowTime = 0;
};

}  // namespace ktplox
