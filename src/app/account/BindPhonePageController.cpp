/*
 * Takes the user from a phone number to a bound phone in two server calls. Start wires the
 * controls; a valid number enables the request, and RequestVerifyCodeAsync asks for the code,
 * records the number in _codePhone and opens the code panel. Each edit there redraws the digit
 * cells, and filling the last one starts BindPhoneAsync with the recorded number. Success closes
 * the panel, while a failure leaves it open and shows a toast or the already-bound dialog.
 */
#include "app/account/BindPhonePageController.h"

#include <exception>

#include "app/account/PhoneNumber.h"
#include "app/account/UserManager.h"
#include "app/foundation/AppLogger.h"
#include "app/foundation/BridgeUtils.h"
#include "app/foundation/DataRequestException.h"
#include "app/foundation/ErrorExtensions.h"
#include "app/widgets/UINodeUtils.h"
#include "app/widgets/WidgetsController.h"
#include "engine/core/Text.h"

namespace ktplox {
namespace {

// An exception_ptr cannot be inspected directly, so the failure is thrown again to reach its type.
// A refusal with a different code and any other exception type answer false.
bool IsPhoneAlreadyBound(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const DataRequestInvalidCodeException& refusal) {
        return refusal.code == BindPhonePageController::PHONE_ALREADY_BOUND_CODE;
    } catch (...) {
        return false;
    }
}

}  // namespace

void BindPhonePageController::Start() {
    BasePageController::Start();
    const engine::Ref<BindPhonePageController> self(this);
    // Turns a member function without arguments into a click callback that does nothing once the
    // page is gone.
    const auto run = [self](void (BindPhonePageController::*action)()) {
        return [self, action] {
            if (self) {
                (self.Get()->*action)();
            }
        };
    };
    if (engine::ui::Button* back = backButton.Get()) {
        back->onClick.AddListener([self] {
            if (WidgetsController* stack = self ? self->widgetsController.Get() : nullptr) {
                stack->NavigationBack();
            }
        });
    }
    if (engine::ui::InputField* phone = phoneInput.Get()) {
        phone->onValueChanged.AddListener([self](const std::string& text) {
            if (engine::ui::Button* button = self ? self->bindPhoneButton.Get() : nullptr) {
                button->SetInteractable(PhoneNumber::IsValid(text));
            }
        });
    }
    if (engine::ui::Button* button = bindPhoneButton.Get()) {
        // The validity listener reacts to changes, so before the first one the button needs this
        // starting state.
        button->SetInteractable(false);
        button->onClick.AddListener(run(&BindPhonePageController::RequestVerifyCode));
    }
    if (engine::ui::Button* button = reGetVerifyCodeButton.Get()) {
        button->onClick.AddListener(run(&BindPhonePageController::RequestVerifyCode));
    }
    UINodeUtils::UpdateNodeActive(verifyCodePage.Get(), false);
    if (engine::ui::Button* button = closeVerifyCodePageButton.Get()) {
        button->onClick.AddListener(run(&BindPhonePageController::CloseVerifyCodePage));
    }
    if (engine::ui::InputField* code = verifyCodeInput.Get()) {
        code->onValueChanged.AddListener([self](const std::string& text) {
            if (self) {
                self->OnVerifyCodeChanged(text);
            }
        });
    }
    if (engine::Node* dialog = failDialog.Get()) {
        dialog->SetActive(false);
        if (auto* button = dialog->GetComponent<engine::ui::Button>()) {
            button->onClick.AddListener([dialog = engine::Ref<engine::Node>(dialog)] {
                UINodeUtils::UpdateNodeActive(dialog.Get(), false);
            });
        }
    }
}

std::string BindPhonePageController::PhoneInputText() const { return phoneInput ? phoneInput->text() : ""; }

void BindPhonePageController::RequestVerifyCode() {
    const std::string phone = PhoneInputText();
    if (PhoneNumber::IsValid(phone)) {
        StartTask(RequestVerifyCodeAsync(phone));
    }
}

engine::Task<void> BindPhonePageController::RequestVerifyCodeAsync(std::string phone) {
    ShowLoading();
    try {
        co_await UserManager::Manager().GetCodeForBindAsync(phone);
        // Recorded after the request succeeds: if a request for a second number fails, the code
        // already sent still binds the first.
        _codePhone = phone;
        OpenVerifyCodePage();
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        AppLogger::Default().Error("get verify code for bind fail: " + ErrorExtensions::FullText(failure));
        BridgeUtils::ShowToast("获取验证码失败: " + ErrorExtensions::RequestFailMessage(failure));
    }
    HideLoading();
}

void BindPhonePageController::OpenVerifyCodePage() {
    engine::Node* panel = verifyCodePage.Get();
    if (!panel) {
        return;
    }
    panel->SetActive(true);
    if (engine::ui::Text* text = phoneText.Get()) {
        text->SetText(PhoneInputText());
    }
    engine::ui::InputField* code = verifyCodeInput.Get();
    if (!code) {
        return;
    }
    code->SetText("");
    code->ActivateInputField();
    // The cells are gathered on the first opening and kept. Their count becomes the field's limit,
    // so typing cannot run past the cell that completes the code.
    if (_verifyCodeInputs.IsEmpty()) {
        _verifyCodeInputs.Collect(*code);
        code->characterLimit = static_cast<int>(_verifyCodeInputs.Count());
    }
    _verifyCodeInputs.Redraw(code->text());
}

void BindPhonePageController::CloseVerifyCodePage() {
    UINodeUtils::UpdateNodeActive(verifyCodePage.Get(), false);
    if (engine::ui::InputField* code = verifyCodeInput.Get()) {
        code->SetText("");
    }
    _verifyCodeInputs.Redraw("");
}

void BindPhonePageController::OnVerifyCodeChanged(const std::string& code) {
    _verifyCodeInputs.Redraw(code);
    // Without cells there is no moment at which the code is complete.
    if (!_verifyCodeInputs.IsEmpty() && engine::Utf16Length(code) >= _verifyCodeInputs.Count()) {
        // With six cells, the first five characters just redraw them and the sixth gets here.
        StartTask(BindPhoneAsync(_codePhone, code));
    }
}

// Both arguments are taken by value because the coroutine outlives the call that starts it.
engine::Task<void> BindPhonePageController::BindPhoneAsync(std::string phone, std::string code) {
    ShowLoading();
    try {
        co_await UserManager::Manager().BindPhoneAsync(phone, code);
        BridgeUtils::ShowToast("绑定成功");
        CloseVerifyCodePage();
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        AppLogger::Default().Error("bind phone fail: " + ErrorExtensions::FullText(failure));
        // The code panel is still open behind either answer, because closing it is skipped when
        // the await throws.
        if (IsPhoneAlreadyBound(failure)) {
            UINodeUtils::UpdateNodeActive(failDialog.Get(), true);
        } else {
            BridgeUtils::ShowToast("绑定失败: " + ErrorExtensions::RequestFailMessage(failure));
        }
    }
    // Stands after the try block, so success and failure both take the loading overlay away.
    HideLoading();
}

}  // namespace ktplox
