/*
 * Runs one page for two jobs, login and logoff, chosen by isForLoggedIn, which must be set before
 * Start because Start picks the title, the buttons and the privacy box by it. The user enters a
 * phone number, GetVerifyCode asks for a code and starts a countdown, and DoLoginAction submits
 * that code through Login or Logoff. For a login, both the code request and the submit pass the
 * privacy check, and AskForConsent holds the waiting action until the dialog is answered. The flag
 * _isSubmitting keeps a second submit from starting while one runs.
 */
#include "app/account/UserLoginPageController.h"

#include <exception>

#include "app/account/UserManager.h"
#include "app/foundation/AppInstance.h"
#include "app/foundation/AppLogger.h"
#include "app/foundation/BridgeUtils.h"
#include "app/foundation/BussinessReport.h"
#include "app/foundation/ErrorExtensions.h"
#include "app/foundation/FormatText.h"
#include "app/foundation/ReportManager.h"
#include "app/startup/NewPrivacyDialogController.h"
#include "app/widgets/UINodeExtensions.h"
#include "app/widgets/UINodeUtils.h"
#include "engine/core/Time.h"

namespace ktplox {
namespace {

// The first and again codes are reported at the click, the sent and failed ones at the outcome.
// With consent already given, a first login request that succeeds reports 1 and then 0.
constexpr std::int32_t GET_VERIFY_CODE_SENT = 0;
constexpr std::int32_t GET_VERIFY_CODE_FIRST = 1;
constexpr std::int32_t GET_VERIFY_CODE_FAILED = 2;
constexpr std::int32_t GET_VERIFY_CODE_AGAIN = 3;
constexpr const char* LOGIN_TYPE_PHONE = "2";

// A limit of 0 leaves the field's own limit alone; the verify code field is set up that way, as no
// length is fixed for it here.
void SetupNumberField(engine::ui::InputField* field, int characterLimit) {
    if (!field) {
        return;
    }
    field->contentType = engine::ui::InputField::ContentType::IntegerNumber;
    field->lineType = engine::ui::InputField::LineType::SingleLine;
    if (characterLimit > 0) {
        field->characterLimit = characterLimit;
    }
}

// The button's own text, else that of its child "Text".
void UpdateButtonLabel(engine::ui::Button* button, const std::string& label) {
    if (!button) {
        return;
    }
    engine::ui::Text* text = button->node().GetComponent<engine::ui::Text>();
    if (!text) {
        text = UINodeExtensions::FindChildComponent<engine::ui::Text>(&button->node(), "Text");
    }
    if (text) {
        text->SetText(label);
    }
}

// A template because the login button and the logoff image button are different types. The button
// starts disabled, and UpdateSubmitButton enables it once the input allows a submit.
template <typename ButtonType>
void SetupSubmitButton(ButtonType* button, bool shown, std::function<void()> onClick) {
    if (!button) {
        return;
    }
    button->SetInteractable(false);
    button->onClick.AddListener(std::move(onClick));
    button->node().SetActive(shown);
}

}  // namespace

bool UserLoginPageController::IsInputValidPhone() const { return IsValidPhone(PhoneText()); }

// A missing field reads as "", so callers need no null check of their own.
std::string UserLoginPageController::PhoneText() const { return phoneInputField ? phoneInputField->text() : ""; }

void UserLoginPageController::Start() {
    BasePageController::Start();
    const engine::Ref<UserLoginPageController> self(this);
    // Wraps a method as a click handler that does nothing once the page is gone. A pointer to a
    // base class method such as Popup also fits, since C++ converts it to a pointer to a member of
    // the derived class.
    const auto run = [self](void (UserLoginPageController::*action)()) {
        return [self, action] {
            if (self) {
                (self.Get()->*action)();
            }
        };
    };
    if (engine::ui::Text* logo = topLogo.Get()) {
        logo->SetText(isForLoggedIn ? "登录" : "注销");
    }
    SetupNumberField(phoneInputField.Get(), static_cast<int>(PHONE_CHARACTER_COUNT));
    if (engine::ui::InputField* phone = phoneInputField.Get()) {
        phone->onValueChanged.AddListener([self](const std::string&) {
            if (self) {
                self->OnPhoneInputFieldValueChanged();
            }
        });
    }
    SetupNumberField(verifyCodeInputField.Get(), 0);
    if (engine::ui::InputField* code = verifyCodeInputField.Get()) {
        code->onValueChanged.AddListener([self](const std::string& text) {
            if (self) {
                self->OnVerifyCodeInputFieldValueChanged(text);
            }
        });
    }
    // Disabled until the phone field holds a valid number; UpdateGetVerifyCodeButton then turns it
    // on.
    if (engine::ui::Button* button = getVerifyCodeButton.Get()) {
        button->SetInteractable(false);
        button->onClick.AddListener(run(&UserLoginPageController::GetVerifyCode));
    }
    if (engine::ui::Button* button = reGetVerifyCodeButton.Get()) {
        button->onClick.AddListener(run(&UserLoginPageController::GetVerifyCode));
    }
    // Both buttons are wired to DoLoginAction, which chooses the job itself; isForLoggedIn decides
    // which of the two is visible.
    SetupSubmitButton(loginButton.Get(), isForLoggedIn, run(&UserLoginPageController::DoLoginAction));
    SetupSubmitButton(logoffButton.Get(), !isForLoggedIn, run(&UserLoginPageController::DoLoginAction));
    // Cancel is offered for a logoff, where it pops the page; a login page hides it.
    if (ImageButton* cancel = cancelButton.Get()) {
        cancel->onClick.AddListener(run(&BasePageController::Popup));
        cancel->node().SetActive(!isForLoggedIn);
    }
    if (isForLoggedIn) {
        ReportManager::Manager().ReportAction(ReportManager::Action::Login);
    } else {
        UINodeUtils::UpdateNodeActive(loginPrivacyAndPermissionNotify.Get(), false);
    }
    // The dialog stays hidden until AskForConsent shows it.
    if (NewPrivacyDialogController* dialog = privacyDialogController.Get()) {
        dialog->startup = false;
        dialog->node().SetActive(false);
    }
    if (isForLoggedIn) {
        SetupPrivacyCheckBox();
    }
    // Start of the time span that the privacy box reports when it is changed.
    _startShowTime = AppInstance::CurrentTimestamp();
}

void UserLoginPageController::SetupPrivacyCheckBox() {
    engine::ui::Toggle* box = privacyCheckBox.Get();
    if (!box) {
        return;
    }
    // Set without notifying, and before the listener is added, so restoring an earlier tick is not
    // reported as a click by the user.
    box->SetIsOnWithoutNotify(AppInstance::IsLoginPrivacyChecked());
    if (box->isOn()) {
        BussinessReport::Reporter().LoginPrivacyAlreadyChecked(false);
    }
    box->onValueChanged.AddListener([self = engine::Ref<UserLoginPageController>(this)](bool) {
        if (self) {
            BussinessReport::Reporter().ClickGrantPrivacyCheckBox(
                static_cast<float>(AppInstance::CurrentTimestamp() - self->_startShowTime));
        }
    });
}

// A missing box counts as not ticked, so the page asks for consent instead of assuming it.
bool UserLoginPageController::IsPrivacyChecked() const { return privacyCheckBox && privacyCheckBox->isOn(); }

void UserLoginPageController::AskForConsent(std::function<void()> onGranted) {
    NewPrivacyDialogController* dialog = privacyDialogController.Get();
    // Without a dialog nobody can consent, so onGranted is dropped and the login or code request
    // does not go ahead.
    if (!dialog) {
        BussinessReport::Reporter().ShowLoginPrivacyDialog(false);
        return;
    }
    // Assigning onFinish replaces the handler of an earlier question, so an answer continues the
    // latest action asked for, not all of them.
    dialog->onFinish = [self = engine::Ref<UserLoginPageController>(this), onGranted](bool granted) {
        if (!self) {
            return;
        }
        // Runs before onGranted, so the dialog is hidden and the box ticked by the time the
        // waiting action starts. A refusal closes the dialog and drops the action.
        self->OnPrivacyFinish(granted);
        if (granted) {
            onGranted();
        }
    };
    dialog->node().SetActive(true);
    BussinessReport::Reporter().ShowLoginPrivacyDialog(true);
}

void UserLoginPageController::OnPrivacyFinish(bool granted) {
    UINodeUtils::UpdateNodeActiveForComponent(privacyDialogController.Get(), false);
    if (granted && privacyCheckBox) {
        privacyCheckBox->SetIsOn(true);
    }
}

void UserLoginPageController::OnPrivacyButtonClick() { AppInstance::OpenPrivacyWeb(); }

void UserLoginPageController::OnPermissionButtonClick() { AppInstance::OpenPermissionWeb(); }

void UserLoginPageController::Update() {
    // Driven by the frame time; the callback redraws the buttons as the countdown moves on.
    _countdown.Step(engine::Time::deltaTime(), [this] { UpdateGetVerifyCodeButton(); });
}

void UserLoginPageController::OnPhoneInputFieldValueChanged() {
    UpdateGetVerifyCodeButton();
    UpdateSubmitButton();
}

void UserLoginPageController::OnVerifyCodeInputFieldValueChanged(const std::string&) { UpdateSubmitButton(); }

void UserLoginPageController::UpdateSubmitButton() {
    // Any non-empty code will do, as its length is not judged here. Both fields call this on
    // change, so the order of typing does not matter.
    const bool enabled = IsInputValidPhone() && verifyCodeInputField && !verifyCodeInputField->text().empty();
    if (isForLoggedIn) {
        if (engine::ui::Button* button = loginButton.Get()) {
            button->SetInteractable(enabled);
        }
    } else if (ImageButton* button = logoffButton.Get()) {
        button->SetInteractable(enabled);
    }
}

// Both code buttons follow one countdown: while it runs they are disabled even for a valid phone.
// With 42 seconds left their labels read "重新发送(42秒)" and "42秒后重新发送".
void UserLoginPageController::UpdateGetVerifyCodeButton() {
    const bool counting = _countdown.IsCounting();
    const bool enabled = !counting && IsInputValidPhone();
    for (engine::ui::Button* button : {getVerifyCodeButton.Get(), reGetVerifyCodeButton.Get()}) {
        if (button) {
            button->SetInteractable(enabled);
        }
    }
    const int seconds = _countdown.Seconds();
    UpdateButtonLabel(getVerifyCodeButton.Get(), counting ? FormatText("重新发送({0}秒)", seconds) : "获取验证码");
    UpdateButtonLabel(reGetVerifyCodeButton.Get(), counting ? FormatText("{0}秒后重新发送", seconds) : "重发验证码");
}

void UserLoginPageController::GetVerifyCode() {
    const std::string phone = PhoneText();
    // Checked again at the click, since this method does not rely on the button having been
    // disabled.
    if (!IsValidPhone(phone)) {
        BridgeUtils::ShowToast("请输入有效的电话号码");
        return;
    }
    if (isForLoggedIn) {
        // Reported before consent is asked. If the user refuses, _requestVerifyCodeOnce is still
        // false and the next click reports a first request again.
        BussinessReport::Reporter().GetVerifyCode(_requestVerifyCodeOnce ? GET_VERIFY_CODE_AGAIN
                                                                         : GET_VERIFY_CODE_FIRST);
        if (!IsPrivacyChecked()) {
            // The phone is captured at the click, so after consent the code goes to that number
            // even if the field has changed since.
            AskForConsent([self = engine::Ref<UserLoginPageController>(this), phone] {
                if (self) {
                    self->StartTask(self->RequestVerifyCode(phone));
                }
            });
            return;
        }
        AppInstance::SetPrivacyAgree(true);
    }
    StartTask(RequestVerifyCode(phone));
}

// The phone is taken by value because the coroutine outlives the local string of its caller.
engine::Task<void> UserLoginPageController::RequestVerifyCode(std::string phone) {
    ShowLoading();
    // Stopped first and started again on success, so after a failure no countdown stands in the
    // way of another try.
    _countdown.Stop();
    OnStartGetVerifyCode(phone);
    // Set before the wait, so a request that fails still makes the next one count as a repeat.
    _requestVerifyCodeOnce = true;
    try {
        co_await UserManager::Manager().RequestVerifyCodeAsync(phone);
        BridgeUtils::ShowToast("获取验证码成功");
        if (isForLoggedIn) {
            BussinessReport::Reporter().GetVerifyCode(GET_VERIFY_CODE_SENT);
        }
        _countdown.Start();
        OnGetVerifyCodeSuccess(phone);
    } catch (...) {
        // The log gets the full text of the failure, the toast the shorter message meant for the
        // user.
        const std::exception_ptr failure = std::current_exception();
        BussinessReport::Reporter().GetVerifyCode(GET_VERIFY_CODE_FAILED);
        AppLogger::Default().Error(FormatText("get verify code faild: {0}", ErrorExtensions::FullText(failure)));
        BridgeUtils::ShowToast("获取验证码失败：" + ErrorExtensions::RequestFailMessage(failure));
    }
    HideLoading();
}

// Checks the code and the running flag, then branches: a logoff starts at once, a login needs the
// privacy box ticked or the dialog granted. The phone is left for Login to check.
void UserLoginPageController::DoLoginAction() {
    const std::string code = verifyCodeInputField ? verifyCodeInputField->text() : "";
    if (code.empty()) {
        BridgeUtils::ShowToast("请输入验证码");
        return;
    }
    if (_isSubmitting) {
        return;
    }
    if (!isForLoggedIn) {
        StartTask(Logoff(code));
    } else if (IsPrivacyChecked()) {
        AppInstance::SetPrivacyAgree(true);
        StartTask(Login(code));
    } else {
        AskForConsent([self = engine::Ref<UserLoginPageController>(this), code] {
            // The flag is tested again because time passes while the dialog is open and another
            // submit may have begun by the time it is answered.
            if (self && !self->_isSubmitting) {
                self->StartTask(self->Login(code));
            }
        });
    }
}

engine::Task<void> UserLoginPageController::Login(std::string code) {
    // Read when the login starts, not at the click, so after the consent dialog it is the field's
    // current number.
    const std::string phone = PhoneText();
    // Leaves before _isSubmitting is set and the loading view shown, so there is nothing to undo
    // and the user can submit again.
    if (!IsValidPhone(phone)) {
        BridgeUtils::ShowToast("请输入有效的电话号码");
        co_return;
    }
    _isSubmitting = true;
    ShowLoading();
    try {
        std::shared_ptr<UserInfo> user = co_await UserManager::Manager().LoginAsync(phone, code);
        BridgeUtils::ShowToast("登录成功");
        BussinessReport::Reporter().LoginResult(false);
        ReportManager::Manager().DoLoginResult(LOGIN_TYPE_PHONE);
        onLoginFinish.Invoke(user);
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        BussinessReport::Reporter().LoginResult(false, failure);
        ReportManager::Manager().DoLoginResult(LOGIN_TYPE_PHONE, failure);
        AppLogger::Default().Error(FormatText("login faild: {0}", ErrorExtensions::FullText(failure)));
        BridgeUtils::ShowToast("登录失败：" + ErrorExtensions::RequestFailMessage(failure));
        // Comes after the reports and the toast, while the loading view is still up and
        // _isSubmitting still blocks a new submit.
        OnLoginFail();
    }
    HideLoading();
    // Reached after success and after a handled failure alike; if it stayed set, DoLoginAction
    // would ignore later clicks.
    _isSubmitting = false;
}

// The phone field is not read here: it takes part in enabling the button, but the code alone is
// sent to UserManager.
engine::Task<void> UserLoginPageController::Logoff(std::string code) {
    _isSubmitting = true;
    ShowLoading();
    try {
        co_await UserManager::Manager().LogoffAsync(code);
        BridgeUtils::ShowToast("注销成功");
        // Told to the owner after the logoff has gone through; a failure skips this and ends in
        // the toast below, with the page still open for another try.
        onLogoffFinish.Invoke();
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        AppLogger::Default().Error(FormatText("logoff faild: {0}", ErrorExtensions::FullText(failure)));
        BridgeUtils::ShowToast("注销失败：" + ErrorExtensions::RequestFailMessage(failure));
    }
    HideLoading();
    _isSubmitting = false;
}

}  // namespace ktplox
