#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/widgets/IWidgetsPage.h"
#include "engine/core/Func.h"
#include "engine/core/Node.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Task.h"

namespace ktplox {

class ICampaignPage;
class NewPrivacyDialogController;
class SimulateEasyLoginController;
class UserInfo;
class WidgetsController;

// The controller of the start-up scene. At process start it runs the
// launch: app initialisation, consent, push registration, the stored-login
// check, the optional campaign, then a login page or, once logged in,
// profile setup or the laboratory. Entered again later it opens the page
// that fits the entry mode. It receives the host's one-tap, WeChat and push
// answers, hosts the start-up pages and answers the scene's back key.
class SplashSceneController : public engine::Component, public IWidgetsPage {
public:
    // Host messages, by name on this node.
    static constexpr const char* ON_EASY_LOGIN_TOKEN_RESULT = "OnEasyLoginTokenResult";
    static constexpr const char* ON_WX_AUTH_CODE_RESULT = "OnWXAuthCodeResult";
    static constexpr const char* ON_REGISTER_PUSH_SERVICE_SUCCESS = "OnRegisterPushServiceSuccess";

    static constexpr std::int32_t EASY_LOGIN_TIMEOUT_SECONDS = 5;
    // Whole seconds the launch waits for campaign material.
    static constexpr std::int64_t CAMPAIGN_WAIT_SECONDS = 5;
    // A second back press within this many seconds quits.
    static constexpr std::int64_t BACK_AGAIN_SECONDS = 4;
    static constexpr const char* BACK_AGAIN_TOAST = "再按一次";
    // The editor registers with this (OPPO China) id in place of the host.
    static constexpr const char* DEVELOPMENT_PUSH_ID = "CN_5f2b1c0e9a7d4e3b8c6f0a1d2e3b4c5d";

    // Set in the scene.
    engine::Ref<engine::Node> startupSplash;
    engine::Ref<NewPrivacyDialogController> privacyDialog;
    engine::Ref<engine::Node> loadingNode;
    engine::Ref<SimulateEasyLoginController> simulateEasyLogin;
    engine::Prefab loginPageTemplate;
    engine::Prefab wxLoginPageTemplate;
    engine::Prefab setupUserInfoTemplate;
    engine::Prefab userHomeTemplate;
    engine::Prefab guideSceneTemplate;

    // The controller that started last.
    static SplashSceneController* SceneControllerManager() { return _sceneControllerManager.Get(); }

    // No counting: one hide ends any number of shows.
    void ShowLoading() override;
    void HideLoading() override;
    void PushPage(engine::Node* page, bool backable) override;

    // After the splash or the campaign: the current user on, else the login choice.
    void ShowUserStuf();
    void OnUserLogin(const std::shared_ptr<UserInfo>& user);
    void ShowLogin();
    void ShowWXLoginPage();
    void ShowSetupUserInfo();
    void ShowUserHome();

    void LaunchEasyLogin();
    void OnEasyLoginTokenResult(const std::string& message);
    void DoWXLogin();
    void OnWXAuthCodeResult(const std::string& message);
    void OnRegisterPushServiceSuccess(const std::string& regId);

    // The scene's back handler: false lets the app quit.
    bool OnBackPressed();

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    engine::Task<void> LaunchApp();
    // Resources, the stored-login check and the campaign request; started
    // once the consent is decided.
    static engine::Task<void> StartupInitializeAsync();
    void ShowStartupSplashImage();
    engine::Routine LaunchStep();
    bool IsPrivacyDialogShown() const;
    void ShowPrivacyDialog();
    void OnPrivacyResult(bool agree);
    void StartPushRegistration();
    void ShowNextAfterSplashRoutine();
    bool ShowGuideScenePage();
    void AddSplashButtonHandler();
    engine::Task<void> EasyLogin(std::string token);
    engine::Task<void> DoLoginWithWXAuthCodeAsync(std::string code);
    ICampaignPage* GuideScenePage() const;
    void SetGuideSceneForegroundMask(bool show) const;
    // A handle that reads null once this controller is gone, for the
    // handlers handed to pages and dialogs.
    engine::Ref<SplashSceneController> Self() { return this; }

    static inline engine::Ref<SplashSceneController> _sceneControllerManager;

    engine::Ref<WidgetsController> _widgetsManager;
    engine::Func<bool>::Subscription _backSubscription = 0;
    std::int64_t _lastBackTime = 0;
    engine::Ref<engine::Node> _guideScenePage;
    bool _needShowPrivacy = false;
    engine::RoutineHandle _launchStep;
};

}  // namespace ktplox
