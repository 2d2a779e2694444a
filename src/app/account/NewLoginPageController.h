#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "app/account/PhoneNumber.h"
#include "app/account/UserInfo.h"
#include "app/account/VerifyCodeCells.h"
#include "app/startup/NewPrivacyDialogController.h"
#include "app/startup/StartupPages.h"
#include "app/widgets/BasePageController.h"
#include "app/widgets/EditText.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Task.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/scene3d/Animator.h"
#include "engine/ui/Toggle.h"

namespace ktplox {

// Login with a mobile number and a six-digit SMS code: the consent first
// when its box is not ticked, the code request with a 60-second resend
// countdown, the code shown in six cells, the login sent by itself once the
// sixth digit is typed. The page leaves the stack before the logged-in user
// goes to onLoginFinish (with the user).
class NewLoginPageController : public BasePageController, public ILoginPage {
public:
    static constexpr int PHONE_CHARACTER_COUNT = static_cast<int>(PhoneNumber::CHARACTER_COUNT);
    static constexpr int VERIFY_CODE_CHAR_LIMITS = 6;
    static constexpr float VERIFY_CODE_WAIT_SECONDS = 60.0f;
    // How far the panel rises while the on-screen keyboard shows.
    static constexpr float KEYBOARD_LIFT = 200.0f;
    static constexpr const char* VERIFY_CODE_GROUP_NODE = VerifyCodeCells::GROUP_NODE;

    engine::Ref<EditText> phoneInputField;
    // Its child "VerifyCodeGroup" holds the digit cells, each with a "Text"
    // and a "Blink" child.
    engine::Ref<EditText> verifyCodeInputField;
    engine::Ref<engine::ui::Button> getVerifyCodeButton;
    engine::Ref<engine::ui::Text> CountDownText;
    engine::Ref<engine::ui::Button> loginButton;  // optional
    engine::Ref<NewPrivacyDialogController> privacyDialogController;
    engine::Ref<engine::ui::Toggle> privacyCheckBox;
    // Draws the eye to the consent box after a refusal.
    engine::Ref<engine::scene3d::Animator> checkPrivacyAnimator;
    engine::Ref<engine::Node> backButton;
    engine::Ref<engine::Node> scrollPage;  // optional
    engine::Ref<engine::Node> verifyCodePage;

    // Exactly 11 characters, each an ASCII decimal digit (the server's numbers).
    static bool IsValidPhone(std::string_view value);
    bool IsInputValidPhone() const;

    void GetVerifyCode();
    void DoLoginAction();
    void CloseLoginPage();
    // Always handled: closes the code panel, else leaves the page.
    bool OnBackPressed() override;
    void OnPrivacyButtonClick();
    void OnPermissionButtonClick();
    // After a failed login.
    virtual void OnLoginFail() {}

protected:
    void Start() override;
    void Update() override;

private:
    std::string PhoneText() const;
    std::string VerifyCodeText() const;
    void OnPhoneChanged();
    void OnVerifyCodeChanged(const std::string& code);
    void RefreshGetVerifyCodeButton();
    void UpdateScrollPageForKeyboard();
    // False when the dialog cannot be shown.
    bool ShowPrivacyDialog(std::function<void()> onGranted);
    void OnPrivacyResult(bool granted);
    engine::Task<void> RequestVerifyCode(std::string phone);
    void ShowVerifyCodePage();
    void FocusVerifyCodeInput();
    void Login(const std::string& code);
    engine::Task<void> RunLogin(std::string phone, std::string code);

    VerifyCodeCells _verifyCodeInputs;
    float _verifyCodeWaitSeconds = 0.0f;
    bool _requestVerifyCodeOnce = false;
    std::int64_t _startShowTime = 0;
    bool _isVerifyCodeEdited = false;
    glm::vec2 _scrollPageStartPos{0.0f};
    glm::vec2 _keyboardVisiblePagePos{0.0f};
    glm::vec2 _moveToPos{0.0f};
    bool _isKeyboardVisible = false;
    // A login runs; another one is not started meanwhile.
    bool _isLoggingIn = false;
};

}  // namespace ktplox
