/*
 * Logs a user in by phone number and SMS code, with privacy consent as a gate before both the code
 * request and the login. GetVerifyCode asks for a code or, while the countdown runs, reopens the
 * code panel. A complete code goes through DoLoginAction and Login to RunLogin, which pops the
 * page and then hands the user to the onLoginFinish listeners. A sent code starts the countdown in
 * _verifyCodeWaitSeconds, Update runs it down, and the request button's label and GetVerifyCode
 * read it. Update also moves the page with the keyboard.
 */
#include "app/account/NewLoginPageController.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

#include "app/account/UserManager.h"
#include "app/foundation/AppInstance.h"
#include "app/foundation/AppLogger.h"
#include "app/foundation/BridgeUtils.h"
#include "app/foundation/BussinessReport.h"
#include "app/foundation/ErrorExtensions.h"
#include "app/foundation/FormatText.h"
#include "app/foundation/ReportManager.h"
#include "app/widgets/UINodeExtensions.h"
#include "app/widgets/UINodeUtils.h"
#include "app/widgets/WidgetsController.h"
#include "engine/core/Text.h"
#include "engine/core/Time.h"
#include "engine/ui/RectTransform.h"

namespace ktplox {
namespace {

using engine::ui::InputField;

// Results of the code funnel report.
constexpr std::int32_t CODE_SENT = 0;
// Reported until a request has started on this page; later ones report CODE_REQUESTED_AGAIN, even
// when the first one failed.
constexpr std::int32_t CODE_REQUESTED = 1;
constexpr std::int32_t CODE_REQUEST_FAILED = 2;
constexpr std::int32_t CODE_REQUESTED_AGAIN = 3;
constexpr std::int32_t CODE_FIRST_TYPED = 4;
// The login funnel's type for a phone login.
constexpr const char* DO_LOGIN_TYPE_PHONE = "2";

constexpr const char* INVALID_PHONE_TOAST = "请输入有效的电话号码";

std::string FullText(const std::exception_ptr& failure) {
    return ErrorExtensions::RequestFailInternalMessage(failure);
}

void SetUpNumberField(InputField* field) {
    if (field) {
        field->contentType = InputField::ContentType::IntegerNumber;
        field->lineType = InputField::LineType::SingleLine;
    }
}

}  // namespace

bool NewLoginPageController::IsValidPhone(std::string_view value) { return PhoneNumber::IsValid(value); }

bool NewLoginPageController::IsInputValidPhone() const { return IsValidPhone(PhoneText()); }

std::string NewLoginPageController::PhoneText() const { return phoneInputField ? phoneInputField->text() : ""; }

std::string NewLoginPageController::VerifyCodeText() const {
    return verifyCodeInputField ? verifyCodeInputField->text() : "";
}

void NewLoginPageController::Start() {
    BasePageController::Start();
    if (InputField* phone = phoneInputField.Get()) {
        SetUpNumberField(phone);
        phone->characterLimit = PHONE_CHARACTER_COUNT;
        phone->onValueChanged.AddListener([this](const std::string&) { OnPhoneChanged(); });
    }
    if (InputField* code = verifyCodeInputField.Get()) {
        SetUpNumberField(code);
        code->onValueChanged.AddListener([this](const std::string& text) { OnVerifyCodeChanged(text); });
    }
    if (engine::ui::Button* getCode = getVerifyCodeButton.Get()) {
        getCode->onClick.AddListener([this] { GetVerifyCode(); });
    }
    if (engine::ui::Button* login = loginButton.Get()) {
        login->SetInteractable(false);
        login->onClick.AddListener([this] { DoLoginAction(); });
        login->node().SetActive(true);
    }
    if (NewPrivacyDialogController* dialog = privacyDialogController.Get()) {
        dialog->startup = false;
        dialog->node().SetActive(false);
    }
    if (engine::ui::Toggle* box = privacyCheckBox.Get()) {
        // The stored choice is restored before the listener below is added, so it is not reported
        // as a tap on the box.
        box->SetIsOn(AppInstance::IsLoginPrivacyChecked());
        if (box->isOn()) {
            BussinessReport::Reporter().LoginPrivacyAlreadyChecked(false);
        }
        box->onValueChanged.AddListener([this](bool) {
            BussinessReport::Reporter().ClickGrantPrivacyCheckBox(
                static_cast<float>(AppInstance::CurrentTimestamp() - _startShowTime));
        });
    }
    if (InputField* code = verifyCodeInputField.Get()) {
        // OnVerifyCodeChanged submits at this same length, so the field cannot hold more than the
        // code that triggers the login.
        code->characterLimit = VERIFY_CODE_CHAR_LIMITS;
    }
    if (engine::scene3d::Animator* attention = checkPrivacyAnimator.Get()) {
        attention->SetEnabled(false);
    }
    UINodeUtils::UpdateNodeActive(backButton.Get(), true);
    if (const auto* rect = engine::ui::RectTransform::Find(scrollPage.Get())) {
        _scrollPageStartPos = rect->anchoredPosition;
        // Both positions are fixed from the layout at start, so showing and hiding the keyboard
        // repeatedly does not add up the lift.
        _keyboardVisiblePagePos = _scrollPageStartPos + glm::vec2(0.0f, KEYBOARD_LIFT);
        _moveToPos = _keyboardVisiblePagePos;
    }
    UINodeUtils::UpdateNodeActive(verifyCodePage.Get(), false);
    _startShowTime = AppInstance::CurrentTimestamp();
    ReportManager::Manager().ReportAction(ReportManager::Action::Login);
}

void NewLoginPageController::Update() {
    if (_verifyCodeWaitSeconds > 0.0f) {
        RefreshGetVerifyCodeButton();
        const float before = _verifyCodeWaitSeconds;
        // Clamped at zero, where the whole block is skipped from the next frame on. From 1.2 with
        // a frame of 1.5 seconds this gives 0 at once, and no later frame would correct the label.
        _verifyCodeWaitSeconds = std::max(0.0f, _verifyCodeWaitSeconds - engine::Time::deltaTime());
        // One long frame can take the countdown from above 1 s to its end;
        // the label must not keep showing the last second.
        if (before >= 1.0f && _verifyCodeWaitSeconds < 1.0f) {
            RefreshGetVerifyCodeButton();
        }
    }
    UpdateScrollPageForKeyboard();
}

// Acts only when the keyboard state differs from the last one seen. _moveToPos holds the position
// for the next change: Start sets it to the lifted one, so the first showing lifts the page and
// stores the start position, and the hiding after it moves the page back and stores the lifted one
// again.
void NewLoginPageController::UpdateScrollPageForKeyboard() {
    auto* rect = engine::ui::RectTransform::Find(scrollPage.Get());
    const EditText* field = phoneInputField ? phoneInputField.Get() : verifyCodeInputField.Get();
    if (!rect || !field) {
        return;
    }
    const bool visible = field->IsKeyboardVisible();
    if (visible == _isKeyboardVisible) {
        return;
    }
    _isKeyboardVisible = visible;
    rect->anchoredPosition = _moveToPos;
    _moveToPos = visible ? _scrollPageStartPos : _keyboardVisiblePagePos;
    AppLogger::Default().VerboseFormat("on keyboard visible changed: {0}, page pos: {1}, move to pos: {2}", visible,
                                       FormatText("({0}, {1})", rect->anchoredPosition.x, rect->anchoredPosition.y),
                                       FormatText("({0}, {1})", _moveToPos.x, _moveToPos.y));
}

// The request button has to follow the number from here, because Update refreshes it just while a
// countdown is running.
void NewLoginPageController::OnPhoneChanged() {
    RefreshGetVerifyCodeButton();
    if (engine::ui::Button* login = loginButton.Get()) {
        login->SetInteractable(IsInputValidPhone() && !VerifyCodeText().empty());
    }
}

void NewLoginPageController::RefreshGetVerifyCodeButton() {
    engine::ui::Button* button = getVerifyCodeButton.Get();
    if (!button) {
        return;
    }
    button->SetInteractable(IsInputValidPhone());
    // Below one second the wait counts as over: the label returns to its normal text, and
    // GetVerifyCode, which tests the same bound, sends a new request.
    const bool counting = _verifyCodeWaitSeconds >= 1.0f;
    // Halves go to the even number.
    const auto seconds = static_cast<int>(std::nearbyint(_verifyCodeWaitSeconds));
    if (CountDownText) {
        CountDownText->node().SetActive(counting);
        if (counting) {
            // A wait of 2.5 shows as 2 and one of 3.5 as 4. Since counting stops below 1, the
            // number shown is never 0.
            CountDownText->SetText(FormatText("{0}秒后可重新获取", seconds));
        }
    }
    engine::ui::Text* label = button->node().GetComponent<engine::ui::Text>();
    if (!label) {
        label = UINodeExtensions::FindChildComponent<engine::ui::Text>(&button->node(), "Text");
    }
    if (label) {
        label->SetText(counting ? FormatText("重新发送({0}秒)", seconds) : std::string("验证并登录"));
    }
}

void NewLoginPageController::GetVerifyCode() {
    const std::string phone = PhoneText();
    if (!IsValidPhone(phone)) {
        BridgeUtils::ShowToast(INVALID_PHONE_TOAST);
        return;
    }
    // A recently sent code is still usable, so the tap reopens the panel without another request;
    // this is the way back after CloseLoginPage has hidden it. With 0.9 seconds left a new code is
    // requested instead.
    if (_verifyCodeWaitSeconds >= 1.0f) {
        ShowVerifyCodePage();
        return;
    }
    BussinessReport::Reporter().GetVerifyCode(_requestVerifyCodeOnce ? CODE_REQUESTED_AGAIN : CODE_REQUESTED);
    if (privacyCheckBox && privacyCheckBox->isOn()) {
        AppInstance::SetPrivacyAgree(true);
        StartTask(RequestVerifyCode(phone));
        return;
    }
    // The number is captured as it was at the tap, so the code goes to it even if the field
    // changes while the dialog is open.
    const bool shown = ShowPrivacyDialog([this, phone] { StartTask(RequestVerifyCode(phone)); });
    BussinessReport::Reporter().ShowLoginPrivacyDialog(shown);
}

// Puts the wanted action behind the consent dialog. onFinish is overwritten on each call, so a
// grant runs just the latest action. Returns false when the page has no dialog, and the action is
// then dropped.
bool NewLoginPageController::ShowPrivacyDialog(std::function<void()> onGranted) {
    NewPrivacyDialogController* dialog = privacyDialogController.Get();
    if (!dialog) {
        AppLogger::Default().Error("show login privacy dialog failed: the page has no consent dialog");
        return false;
    }
    dialog->onFinish = [this, onGranted = std::move(onGranted)](bool granted) {
        // Runs first, so the dialog is closed and the box ticked before the action starts.
        OnPrivacyResult(granted);
        if (granted) {
            onGranted();
        }
    };
    dialog->node().SetActive(true);
    return true;
}

// A refusal leaves the check box as it is and turns the attention animation on; a later grant
// turns it off again.
void NewLoginPageController::OnPrivacyResult(bool granted) {
    if (NewPrivacyDialogController* dialog = privacyDialogController.Get()) {
        dialog->node().SetActive(false);
    }
    engine::scene3d::Animator* attention = checkPrivacyAnimator.Get();
    if (granted) {
        if (privacyCheckBox) {
            privacyCheckBox->SetIsOn(true);
        }
        if (attention) {
            attention->SetEnabled(false);
        }
    } else if (attention) {
        attention->SetEnabled(true);
        attention->Play(attention->currentState());
    }
}

engine::Task<void> NewLoginPageController::RequestVerifyCode(std::string phone) {
    ShowLoading();
    // Ends any countdown; a new one starts only after success, so a failed request can be repeated
    // at once.
    _verifyCodeWaitSeconds = 0.0f;
    _requestVerifyCodeOnce = true;
    std::exception_ptr failure;
    try {
        auto requesting = UserManager::Manager().RequestVerifyCodeAsync(phone);
        co_await requesting;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        BussinessReport::Reporter().GetVerifyCode(CODE_REQUEST_FAILED);
        AppLogger::Default().Error("get verify code faild: " + FullText(failure));
        BridgeUtils::ShowToast("获取验证码失败：" + ErrorExtensions::RequestFailMessage(failure));
    } else {
        BridgeUtils::ShowToast("获取验证码成功");
        BussinessReport::Reporter().GetVerifyCode(CODE_SENT);
        _verifyCodeWaitSeconds = VERIFY_CODE_WAIT_SECONDS;
        ShowVerifyCodePage();
    }
    HideLoading();
}

void NewLoginPageController::ShowVerifyCodePage() {
    UINodeUtils::UpdateNodeActive(verifyCodePage.Get(), true);
    FocusVerifyCodeInput();
    if (EditText* field = verifyCodeInputField.Get()) {
        _verifyCodeInputs.Collect(*field);
    }
    // A reopened panel still has the text typed earlier, so the cells are drawn from the field and
    // not from an empty string.
    _verifyCodeInputs.Redraw(VerifyCodeText());
}

void NewLoginPageController::FocusVerifyCodeInput() {
    if (EditText* field = verifyCodeInputField.Get()) {
        field->Select();
        field->ActivateInputField();
    }
}

void NewLoginPageController::OnVerifyCodeChanged(const std::string& code) {
    if (!_isVerifyCodeEdited && !code.empty()) {
        _isVerifyCodeEdited = true;
        BussinessReport::Reporter().GetVerifyCode(CODE_FIRST_TYPED);
    }
    _verifyCodeInputs.Redraw(code);
    if (engine::Utf16Length(code) >= VERIFY_CODE_CHAR_LIMITS) {
        // Reaching the limit submits without a press of the login button. Further calls can follow
        // from that button; Login turns them away while a login runs.
        DoLoginAction();
    }
}

void NewLoginPageController::DoLoginAction() {
    const std::string code = VerifyCodeText();
    if (code.empty()) {
        BridgeUtils::ShowToast("请输入验证码");
        return;
    }
    if (privacyCheckBox && privacyCheckBox->isOn()) {
        AppInstance::SetPrivacyAgree(true);
        Login(code);
    } else {
        ShowPrivacyDialog([this, code] { Login(code); });
    }
    BussinessReport::Reporter().LoginClickButton();
}

// Checks the number before it sets the flag, so a rejected number leaves _isLoggingIn false and a
// corrected one can go on. RunLogin clears the flag once the login has ended.
void NewLoginPageController::Login(const std::string& code) {
    const std::string phone = PhoneText();
    if (!IsValidPhone(phone)) {
        BridgeUtils::ShowToast(INVALID_PHONE_TOAST);
        return;
    }
    if (_isLoggingIn) {
        return;
    }
    _isLoggingIn = true;
    ReportManager::Manager().DoLoginAction();
    ShowLoading();
    StartTask(RunLogin(phone, code));
}

engine::Task<void> NewLoginPageController::RunLogin(std::string phone, std::string code) {
    std::shared_ptr<UserInfo> user;
    std::exception_ptr failure;
    try {
        auto loggingIn = UserManager::Manager().LoginAsync(phone, code);
        user = co_await loggingIn;
    } catch (...) {
        failure = std::current_exception();
    }
    // Cleared for success and failure alike; after a failure the page stays and the user can try
    // again.
    _isLoggingIn = false;
    // Hidden before the pop, which destroys this page.
    HideLoading();
    if (failure) {
        BussinessReport::Reporter().LoginResult(false, failure);
        ReportManager::Manager().DoLoginResult(DO_LOGIN_TYPE_PHONE, failure);
        AppLogger::Default().Error("login faild: " + FullText(failure));
        BridgeUtils::ShowToast("登录失败：" + ErrorExtensions::RequestFailMessage(failure));
        OnLoginFail();
        co_return;
    }
    BridgeUtils::ShowToast("登录成功");
    BussinessReport::Reporter().LoginResult(false);
    ReportManager::Manager().DoLoginResult(DO_LOGIN_TYPE_PHONE);
    // Taken before the pop: the next page is pushed without this one on the stack.
    const engine::Event<std::shared_ptr<UserInfo>> listeners = onLoginFinish;
    if (WidgetsController* stack = widgetsController.Get()) {
        stack->PopTopPage();
    }
    // From the pop on, only locals are used, because the members went with the page.
    listeners.Invoke(user);
}

// Steps back one level at a time: with the code panel open it closes just that, and a second call
// reports the cancel and leaves the page. The countdown keeps running in between.
void NewLoginPageController::CloseLoginPage() {
    if (verifyCodePage && verifyCodePage->activeSelf()) {
        verifyCodePage->SetActive(false);
        return;
    }
    BussinessReport::Reporter().LoginCancel(false);
    ReportManager::Manager().LoginCancel();
    Popup();
}

// A back press takes the same two steps, so it does not cancel the login while the code panel is
// open.
bool NewLoginPageController::OnBackPressed() {
    CloseLoginPage();
    return true;
}

void NewLoginPageController::OnPrivacyButtonClick() {
    AppInstance::OpenPrivacyWeb();
    BussinessReport::Reporter().LoginClickPrivacy();
}

void NewLoginPageController::OnPermissionButtonClick() {
    AppInstance::OpenPermissionWeb();
    BussinessReport::Reporter().LoginClickPrivacy();
}

}  // namespace ktplox
