#pragma once

#include <string>

#include "app/account/VerifyCodeCells.h"
#include "app/widgets/BasePageController.h"
#include "engine/core/Ref.h"
#include "engine/core/Task.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

namespace ktplox {

// Binds a mobile number to the logged-in account: the number, an SMS code
// for it, and the code typed into a row of digit cells, submitted once every
// cell is filled. Every control is optional.
class BindPhonePageController : public BasePageController {
public:
    // The server's answer for a number that belongs to another account.
    static constexpr std::int32_t PHONE_ALREADY_BOUND_CODE = 120052209;

    engine::Ref<engine::ui::Button> backButton;
    engine::Ref<engine::ui::InputField> phoneInput;
    engine::Ref<engine::ui::Button> bindPhoneButton;
    engine::Ref<engine::Node> verifyCodePage;
    engine::Ref<engine::ui::Button> closeVerifyCodePageButton;
    engine::Ref<engine::ui::Text> phoneText;
    engine::Ref<engine::ui::InputField> verifyCodeInput;
    engine::Ref<engine::ui::Button> reGetVerifyCodeButton;
    engine::Ref<engine::Node> failDialog;

protected:
    void Start() override;

private:
    void RequestVerifyCode();
    engine::Task<void> RequestVerifyCodeAsync(std::string phone);
    void OpenVerifyCodePage();
    void CloseVerifyCodePage();
    void OnVerifyCodeChanged(const std::string& code);
    engine::Task<void> BindPhoneAsync(std::string phone, std::string code);
    std::string PhoneInputText() const;

    VerifyCodeCells _verifyCodeInputs;
    // The number the last code was sent to: the one the code binds, whatever
    // the phone field says by now.
    std::string _codePhone;
};

}  // namespace ktplox
