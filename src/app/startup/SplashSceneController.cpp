/*
 * Drives the start-up scene from the first frame to the page the user ends on. A process start
 * runs LaunchApp, which begins the background initialisation and the LaunchStep routine; that
 * routine waits for consent, login check and campaign in turn, then opens the campaign page or
 * hands over to ShowUserStuf. Other entry modes open a page straight from Start. Login answers
 * from the host arrive as text messages, become login tasks and meet again in OnUserLogin, while
 * failed logins fall back to ShowLogin. Handlers given to pages hold a handle that is tested
 * before use.
 */
#include "app/startup/SplashSceneController.h"

#include <exception>
#include <stdexcept>
#include <utility>

#include "app/account/UserInfo.h"
#include "app/account/UserManager.h"
#include "app/foundation/AppInstance.h"
#include "app/foundation/AppLogger.h"
#include "app/foundation/AppPrefs.h"
#include "app/foundation/BridgeUtils.h"
#include "app/foundation/BussinessReport.h"
#include "app/foundation/ErrorExtensions.h"
#include "app/foundation/FormatText.h"
#include "app/foundation/JSONExtensions.h"
#include "app/foundation/LogMasking.h"
#include "app/foundation/ReportManager.h"
#include "app/foundation/SceneNavigationUtils.h"
#include "app/laboratory/SpecimenManager.h"
#include "app/startup/NewPrivacyDialogController.h"
#include "app/startup/PushManager.h"
#include "app/startup/SimulateEasyLoginController.h"
#include "app/startup/StartupPages.h"
#include "app/startup/StartupServices.h"
#include "app/startup/WXLoginPageController.h"
#include "app/widgets/WidgetsController.h"
#include "engine/core/Application.h"
#include "engine/ui/Button.h"

namespace ktplox {
namespace {

using StartupMode = SceneNavigationUtils::StartupMode;

bool InEditor() { return engine::Application::Platform() == engine::RuntimePlatform::Editor; }

// How a host answer appears in the log: the masked object, or for anything
// else (which cannot be masked member by member) its length alone.
std::string DescribeHostMessage(const JSON& parsed, std::size_t length) {
    // A text such as "abc" is logged as "(not a JSON object, 3 bytes)", so its content stays out
    // of the log.
    if (!parsed.is_object()) {
        return "(not a JSON object, " + std::to_string(length) + " bytes)";
    }
    return LogMasking::MaskedText(parsed, LogMasking::Source::HostMessage);
}

std::string FailureText(const std::exception_ptr& failure) {
    return ErrorExtensions::RequestFailInternalMessage(failure);
}

}  // namespace

// Handlers are registered here so that they exist before Start can run the launch, which asks the
// host for a push id. They are keyed by the message names declared in the header.
void SplashSceneController::Awake() {
    RegisterMessageHandler(ON_EASY_LOGIN_TOKEN_RESULT, [this](const std::string& text) { OnEasyLoginTokenResult(text); });
    RegisterMessageHandler(ON_WX_AUTH_CODE_RESULT, [this](const std::string& text) { OnWXAuthCodeResult(text); });
    RegisterMessageHandler(ON_REGISTER_PUSH_SERVICE_SUCCESS,
                           [this](const std::string& text) { OnRegisterPushServiceSuccess(text); });
}

// Brings the scene into a known state, with the splash visible and dialog, loading and simulated
// login hidden, before the entry mode picks what opens. The order matters for the privacy dialog:
// LaunchStep treats an active dialog node as a question still unanswered.
void SplashSceneController::Start() {
    _sceneControllerManager = this;
    _widgetsManager = node().GetComponent<WidgetsController>();
    if (_widgetsManager) {
        _backSubscription = _widgetsManager->onBackPressed.Add([this] { return OnBackPressed(); });
    }
    if (startupSplash) {
        startupSplash->SetActive(true);
    }
    if (privacyDialog) {
        privacyDialog->node().SetActive(false);
    }
    if (loadingNode) {
        loadingNode->SetActive(false);
    }
    if (simulateEasyLogin) {
        simulateEasyLogin->node().SetActive(false);
    }
    switch (SceneNavigationUtils::EnterStartupSceneMode()) {
    case StartupMode::AppStartup:
        StartTask(LaunchApp());
        // Returns without adding the splash handler, because ShowNextAfterSplashRoutine adds it at
        // the end of the launch. Adding it here as well would run ShowUserStuf twice for one tap,
        // and would let a tap leave the splash before the login check is done.
        return;
    case StartupMode::FromLaboratoryScene:
        if (UserManager::Manager().CurrentUser()) {
            ShowUserHome();
        } else {
            ShowWXLoginPage();
        }
        break;
    case StartupMode::FromLogout:
    case StartupMode::FromLogoff:
        ShowLogin();
        break;
    }
    AddSplashButtonHandler();
}

// The back handler captures a bare this, so it has to be removed before the controller goes away.
void SplashSceneController::OnDestroy() {
    if (_widgetsManager) {
        _widgetsManager->onBackPressed.Remove(_backSubscription);
    }
}

// ---- The launch -------------------------------------------------------------

engine::Task<void> SplashSceneController::LaunchApp() {
    try {
        co_await AppInstance::InitializeAsync();
        AppLogger::Default().Verbose("startup deeplink: " + BridgeUtils::GetDeepLink());
        ReportManager::Manager().ReportAction(ReportManager::Action::Startup);
        StartupServices::Resources().Initialize();
        SpecimenManager::Manager().Initialize();
        // Decided before the stored-login check starts: the check reads the
        // stored consent, so when it is asked again the check waits for the answer.
        _needShowPrivacy = AppInstance::NeedShowPrivacy();
        if (_needShowPrivacy) {
            AppPrefs::PutInt(AppInstance::IS_AGREE_PRIVACY_KEY, 0);
        } else {
            // Not awaited: loading and the login check go on while the splash is displayed, and
            // LaunchStep does the waiting. When consent has to be asked, OnPrivacyResult starts
            // this work instead.
            StartupInitializeAsync();
        }
        // Comes after _needShowPrivacy is set, since the routine started here reads that flag to
        // choose between the dialog and push registration.
        ShowStartupSplashImage();
        BridgeUtils::LoadDeviceInfo(AppInstance::IsPrivacyAgree());
    } catch (const std::exception& e) {
        AppLogger::Default().Error(FormatText("launch app fail: {0}", std::string(e.what())));
        // A launch that never reached its steps leaves the user a way in.
        if (!_launchStep.IsRunning()) {
            // Once LaunchStep is running it opens the next page itself, so a later failure, for
            // example in LoadDeviceInfo, is only logged. Opening the login choice then as well
            // would put two pages in competition.
            ShowWXLoginPage();
        }
    }
}

// The steps are strictly ordered: resources first, then the login check, and the campaign request
// last and only if one is to be shown. LaunchStep watches the results of the last two through
// UserManager and the campaign service, not through this task.
engine::Task<void> SplashSceneController::StartupInitializeAsync() {
    AppLogger::Default().Info("start initialize");
    co_await StartupServices::Resources().LoadAsync();
    co_await UserManager::Manager().CheckLoginStateAsync();
    ICampaignService& campaign = StartupServices::Campaign();
    if (campaign.NeedShow()) {
        // Started in the same step that ends the login check, so the launch
        // never sees the check done before the request has its start time.
        campaign.LoadAsync();
    }
}

void SplashSceneController::ShowStartupSplashImage() {
    try {
        if (startupSplash) {
            startupSplash->SetActive(true);
        }
        AppInstance::StartupTimeMillisecond = AppInstance::CurrentTimestampInMillseconds();
        _launchStep = StartRoutine(LaunchStep());
        BussinessReport::Reporter().Startup(true);
    } catch (...) {
        BussinessReport::Reporter().Startup(false);
        // Rethrown so that LaunchApp, which calls this, can log the failure and offer a login
        // page.
        throw;
    }
}

// Three waits in a row hold the splash: until the privacy dialog is closed, until the login check
// is complete, and until the campaign is ready, unwanted or out of time. The login check must come
// before the campaign wait, because the campaign request is started only after that check.
engine::Routine SplashSceneController::LaunchStep() {
    if (_needShowPrivacy) {
        ShowPrivacyDialog();
    } else {
        BussinessReport::Reporter().ShowStartupPrivacy(false);
        StartPushRegistration();
    }
    co_await engine::While([this] { return IsPrivacyDialogShown(); });
    co_await engine::Until([] { return UserManager::Manager().IsCheckLoginStatusComplete(); });
    // With the request started at second 100, the wait still holds at 105 because 5 <= 5, and ends
    // at 106 even if the data is incomplete. Whether the campaign can then be displayed is asked
    // separately through Showable.
    co_await engine::While([] {
        const ICampaignService& campaign = StartupServices::Campaign();
        if (!campaign.NeedShow() || campaign.RequestDataComplete()) {
            return false;
        }
        // 0: the request has not started yet, so its time has not begun to run.
        const std::int64_t started = campaign.StartLoadTime();
        return started == 0 || AppInstance::CurrentTimestamp() - started <= CAMPAIGN_WAIT_SECONDS;
    });
    ShowNextAfterSplashRoutine();
}

bool SplashSceneController::IsPrivacyDialogShown() const { return privacyDialog && privacyDialog->node().activeSelf(); }

void SplashSceneController::ShowPrivacyDialog() {
    // Without a dialog, onFinish would never be called and the login check would never start,
    // leaving LaunchStep waiting forever. The work of OnPrivacyResult is therefore done at once,
    // and the first wait passes because no dialog is active.
    if (!privacyDialog) {
        // Nobody can answer; the stored consent stays undecided.
        StartupInitializeAsync();
        StartPushRegistration();
        return;
    }
    privacyDialog->startup = true;
    // Set before the dialog becomes visible, so an answer always finds its handler.
    privacyDialog->onFinish = [self = Self()](bool agree) {
        if (self) {
            self->OnPrivacyResult(agree);
        }
    };
    privacyDialog->node().SetActive(true);
    BussinessReport::Reporter().ShowStartupPrivacy(true);
}

void SplashSceneController::OnPrivacyResult(bool) {
    if (privacyDialog) {
        // Deactivating the node is what ends the first wait of LaunchStep; that routine then waits
        // for the login check started below.
        privacyDialog->node().SetActive(false);
    }
    StartupInitializeAsync();
    StartPushRegistration();
}

void SplashSceneController::StartPushRegistration() {
    if (InEditor()) {
        // No host answers in the editor, so the result handler is called directly with the fixed
        // id.
        OnRegisterPushServiceSuccess(DEVELOPMENT_PUSH_ID);
        return;
    }
    try {
        // The node's name is passed along so that the host can address its answer to this node. A
        // failure is logged and does not stop the launch.
        BridgeUtils::InitPushService(node().name());
    } catch (const std::exception& e) {
        AppLogger::Default().Error(FormatText("init push service fail: {0}", std::string(e.what())));
    }
}

// A campaign page that cannot be built is reported as not displayed and the flow goes on as if
// there were no campaign. When the page is displayed, its onSceneComplete event calls ShowUserStuf
// later, so this method must not do so too.
void SplashSceneController::ShowNextAfterSplashRoutine() {
    AddSplashButtonHandler();
    if (StartupServices::Campaign().Showable()) {
        const bool shown = ShowGuideScenePage();
        BussinessReport::Reporter().ShowStartupGuideScene(shown);
        if (shown) {
            return;
        }
    }
    ShowUserStuf();
}

// Returns true only once the page is on the stack. A page that lacks the campaign interface or
// does not accept the campaign's content is destroyed again, so no stray node remains and
// _guideScenePage keeps its former value.
bool SplashSceneController::ShowGuideScenePage() {
    if (!guideSceneTemplate.IsValid() || !_widgetsManager) {
        return false;
    }
    engine::Node* page = engine::Instantiate(guideSceneTemplate);
    ICampaignPage* campaignPage = page->GetComponent<ICampaignPage>();
    if (!campaignPage || !StartupServices::Campaign().ApplyTo(*campaignPage)) {
        engine::Destroy(page);
        return false;
    }
    _guideScenePage = page;
    campaignPage->onSceneComplete.Add([self = Self()] {
        if (self) {
            self->ShowUserStuf();
        }
    });
    _widgetsManager->ReplacePage(page);
    return true;
}

// Each call adds one more listener, so it should run once per scene start. A missing splash node
// or button simply means there is nothing to tap.
void SplashSceneController::AddSplashButtonHandler() {
    if (auto* button = startupSplash ? startupSplash->GetComponent<engine::ui::Button>() : nullptr) {
        button->onClick.AddListener([self = Self()] {
            if (self) {
                self->ShowUserStuf();
            }
        });
    }
}

// ---- Pages ------------------------------------------------------------------

void SplashSceneController::ShowLoading() {
    if (loadingNode) {
        loadingNode->SetActive(true);
    }
}

void SplashSceneController::HideLoading() {
    if (loadingNode) {
        loadingNode->SetActive(false);
    }
}

void SplashSceneController::PushPage(engine::Node* page, bool backable) {
    if (_widgetsManager) {
        _widgetsManager->PushPage(page, backable);
    }
}

void SplashSceneController::ShowUserStuf() {
    if (const auto& user = UserManager::Manager().CurrentUser()) {
        OnUserLogin(user);
    } else {
        ShowWXLoginPage();
    }
}

// The common end of every login path. A null user goes back to the login choice, a user with an
// incomplete profile to the setup page, and the rest to the laboratory. Setup leads back here
// through ShowUserStuf, so the profile is tested again before the laboratory opens.
void SplashSceneController::OnUserLogin(const std::shared_ptr<UserInfo>& user) {
    if (!user) {
        ShowWXLoginPage();
        return;
    }
    if (user->NeedSetupUserInfo()) {
        ShowSetupUserInfo();
        return;
    }
    SceneNavigationUtils::EnterLabSceneAsync(this);
}

void SplashSceneController::ShowLogin() {
    // Hiding the loading node first lets a failed login call this method without cleaning up
    // itself.
    HideLoading();
    AppInstance::UpdatePageChanceId();
    try {
        engine::Node* page = engine::Instantiate(loginPageTemplate);
        if (auto* loginPage = page->GetComponent<ILoginPage>()) {
            loginPage->onLoginFinish.Add([self = Self()](const std::shared_ptr<UserInfo>& user) {
                if (self) {
                    self->OnUserLogin(user);
                }
            });
        }
        if (!_widgetsManager) {
            // Thrown inside the method's own try, so a missing page stack is logged and reported
            // like a failed page creation and does not reach the caller.
            throw std::logic_error("the start-up scene has no page stack");
        }
        _widgetsManager->PushPage(page, true);
        BussinessReport::Reporter().ShowLoginResult(false);
        ReportManager::Manager().ShowLoginResult(nullptr);
    } catch (...) {
        AppLogger::Default().Error("show login page fail: " + FailureText(std::current_exception()));
        BussinessReport::Reporter().ShowLoginResult(false, std::current_exception());
        ReportManager::Manager().ShowLoginResult(std::current_exception());
    }
}

// Falls back to the plain login page when the choice page has no template or there is no page
// stack. ShowLogin never calls back into this method, so the fallback cannot loop.
void SplashSceneController::ShowWXLoginPage() {
    if (!wxLoginPageTemplate.IsValid() || !_widgetsManager) {
        ShowLogin();
        return;
    }
    engine::Node* page = engine::Instantiate(wxLoginPageTemplate);
    if (auto* choice = page->GetComponent<WXLoginPageController>()) {
        // Each of the three actions copies this handle, so a tap that arrives after the controller
        // is gone does nothing.
        const auto self = Self();
        choice->doWXLoginAction = [self] {
            if (self) {
                self->DoWXLogin();
            }
        };
        choice->doEasyLoginAction = [self] {
            if (self) {
                self->LaunchEasyLogin();
            }
        };
        choice->doPhoneLoginAction = [self] {
            if (self) {
                self->ShowLogin();
            }
        };
    }
    _widgetsManager->PushPage(page, true);
}

void SplashSceneController::ShowSetupUserInfo() {
    if (!setupUserInfoTemplate.IsValid() || !_widgetsManager) {
        return;
    }
    engine::Node* page = engine::Instantiate(setupUserInfoTemplate);
    if (auto* setup = page->GetComponent<ISetupUserInfoPage>()) {
        setup->onSetupFinish.Add([self = Self()] {
            if (self) {
                self->ShowUserStuf();
            }
        });
    }
    _widgetsManager->ReplacePage(page);
}

void SplashSceneController::ShowUserHome() {
    if (!userHomeTemplate.IsValid() || !_widgetsManager) {
        return;
    }
    engine::Node* page = engine::Instantiate(userHomeTemplate);
    if (auto* home = page->GetComponent<IUserHomePage>()) {
        home->onLogoutClick.Add([self = Self()] {
            // Logging out does not depend on the controller and happens even if it is gone; only
            // opening the login page needs it.
            UserManager::Manager().Logout();
            if (self) {
                self->ShowLogin();
            }
        });
    }
    _widgetsManager->ReplacePage(page);
}

ICampaignPage* SplashSceneController::GuideScenePage() const {
    return _guideScenePage ? _guideScenePage->GetComponent<ICampaignPage>() : nullptr;
}

// Does nothing when no campaign page was opened or it has since been destroyed, so the login paths
// can call it without checking.
void SplashSceneController::SetGuideSceneForegroundMask(bool show) const {
    if (ICampaignPage* page = GuideScenePage()) {
        page->SetForegroundMaskShow(show);
    }
}

// ---- One-tap and WeChat login -------------------------------------------------

void SplashSceneController::LaunchEasyLogin() {
    if (!AppInstance::IsPrivacyAgree()) {
        ShowLogin();
        return;
    }
    AppLogger::Default().Info("start get easy login token");
    AppInstance::UpdatePageChanceId();
    if (InEditor() && simulateEasyLogin) {
        simulateEasyLogin->splashSceneController = this;
        simulateEasyLogin->node().SetActive(true);
        return;
    }
    BridgeUtils::GetEasyLoginToken(node(), EASY_LOGIN_TIMEOUT_SECONDS);
}

// Sorts the host's one-tap answer. A token starts the login and ends the method. Without one, the
// outcome is reported as a switch, a cancel or an error, and then the next page is chosen: nothing
// more, WeChat, or the plain login page. A malformed answer ends at the plain login page too.
void SplashSceneController::OnEasyLoginTokenResult(const std::string& message) {
    // The final false makes the parser return a discarded value for malformed text where it would
    // otherwise throw. That value is not an object, so it is caught by the test below.
    const JSON json = JSON::parse(message, nullptr, false);
    AppLogger::Default().Verbose("OnEasyLoginTokenResult: " + DescribeHostMessage(json, message.size()));
    try {
        if (!json.is_object()) {
            throw std::invalid_argument("not a JSON object");
        }
        JSONExtensions::GetInt(json, "code");
        const bool launched = JSONExtensions::OptBool(json, "launch-success", false);
        const std::string tokenCode = JSONExtensions::OptString(json, "token-code", "").value_or("");
        const std::string tokenMessage = JSONExtensions::OptString(json, "token-message", "").value_or("");
        if (launched) {
            BussinessReport::Reporter().ShowLoginResult(true);
            ReportManager::Manager().ShowLoginResult(nullptr);
            if (JSONExtensions::OptBool(json, "privacy-auto-checked", false)) {
                BussinessReport::Reporter().LoginPrivacyAlreadyChecked(true);
            }
        }
        const std::string token = JSONExtensions::OptString(json, "token", "").value_or("");
        if (!token.empty()) {
            StartTask(EasyLogin(token));
            return;
        }
        if (tokenCode == BridgeUtils::EASY_LOGIN_CODE_SWITCH_OTHER) {
            BussinessReport::Reporter().SwicthToPhoneLogin();
        } else if (tokenCode == BridgeUtils::EASY_LOGIN_CODE_CANCEL) {
            BussinessReport::Reporter().LoginCancel(true);
            ReportManager::Manager().LoginCancel();
        } else {
            const auto error =
                std::make_exception_ptr(std::runtime_error("code: " + tokenCode + ", message: " + tokenMessage));
            // An error after the one-tap page opened counts as a failed login; before that it
            // counts as a failure to show the page.
            if (launched) {
                BussinessReport::Reporter().LoginResult(true, error);
                ReportManager::Manager().DoLoginResult("1", error);
            } else {
                BussinessReport::Reporter().ShowLoginResult(true, error);
                ReportManager::Manager().ShowLoginResult(error);
            }
        }
        // With launch-success true and a cancel code the method stops here and no other page
        // opens. With launch-success false, or when the user chose another way to log in, it goes
        // on to the checks below, where "ext" set to "wx" selects WeChat.
        if (launched && tokenCode != BridgeUtils::EASY_LOGIN_CODE_SWITCH_OTHER) {
            return;
        }
        if (JSONExtensions::OptString(json, "ext", "").value_or("") == "wx") {
            DoWXLogin();
            return;
        }
    } catch (const std::exception& e) {
        AppLogger::Default().Error(FormatText("parse easy login message fail: {0}", std::string(e.what())));
        ShowLogin();
        return;
    }
    SetGuideSceneForegroundMask(true);
    ShowLogin();
}

// The token is taken by value because the coroutine outlives the caller's local string once it
// suspends.
engine::Task<void> SplashSceneController::EasyLogin(std::string token) {
    ShowLoading();
    // The one-tap page asked for consent itself.
    AppInstance::SetPrivacyAgree(true);
    std::shared_ptr<UserInfo> user;
    try {
        user = co_await UserManager::Manager().EasyLogin(std::move(token));
        HideLoading();
        BussinessReport::Reporter().LoginResult(true);
        ReportManager::Manager().DoLoginResult("1");
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        HideLoading();
        BussinessReport::Reporter().LoginResult(true, failure);
        ReportManager::Manager().DoLoginResult("1", failure);
        AppLogger::Default().Error(FormatText("easy login fail: {0}", FailureText(failure)));
    }
    // Placed after the try block, so an error while opening the next page is not reported as a
    // failed login. A user left null by an exception leads to the plain login page.
    if (user) {
        OnUserLogin(user);
    } else {
        ShowLogin();
    }
}

void SplashSceneController::DoWXLogin() { BridgeUtils::WXAuth(node().name()); }

void SplashSceneController::OnWXAuthCodeResult(const std::string& message) {
    const JSON json = JSON::parse(message, nullptr, false);
    AppLogger::Default().Verbose("OnWXAuthCodeResult: " + DescribeHostMessage(json, message.size()));
    std::string code;
    try {
        if (json.is_object()) {
            code = JSONExtensions::OptString(json, "wx_auth_code", "").value_or("");
        }
    } catch (const std::exception& e) {
        AppLogger::Default().Error(FormatText("parse wx auth message fail: {0}", std::string(e.what())));
    }
    // Malformed text, a missing code and an empty code all end here, so one test covers every
    // answer that cannot be used for a login.
    if (code.empty()) {
        ShowLogin();
        return;
    }
    StartTask(DoLoginWithWXAuthCodeAsync(std::move(code)));
}

engine::Task<void> SplashSceneController::DoLoginWithWXAuthCodeAsync(std::string code) {
    ShowLoading();
    const std::shared_ptr<UserInfo> user = co_await UserManager::Manager().WXLogin(std::move(code));
    if (!user) {
        // No HideLoading is needed on this branch, since ShowLogin does it first.
        ShowLogin();
        co_return;
    }
    // Clears the mask that OnEasyLoginTokenResult may have put over the campaign page, before the
    // next page opens.
    SetGuideSceneForegroundMask(false);
    HideLoading();
    OnUserLogin(user);
}

void SplashSceneController::OnRegisterPushServiceSuccess(const std::string& regId) {
    AppLogger::Default().Verbose("OnRegisterPushServiceSuccess: " + regId);
    PushManager::Manager().Register(regId);
}

// ---- Back key -----------------------------------------------------------------

bool SplashSceneController::OnBackPressed() {
    if (!_widgetsManager || !_widgetsManager->GetPageAtIndex(0)) {
        return IsPrivacyDialogShown();
    }
    const std::int64_t now = AppInstance::CurrentTimestamp();
    // Zero means no earlier press. After a press at second 100, one at 103 quits because 3 < 4,
    // while one at 104 shows the toast again and starts a new period.
    if (_lastBackTime > 0 && now - _lastBackTime < BACK_AGAIN_SECONDS) {
        return false;
    }
    _lastBackTime = now;
    BridgeUtils::ShowToast(BACK_AGAIN_TOAST);
    return true;
}

}  // namespace ktplox
