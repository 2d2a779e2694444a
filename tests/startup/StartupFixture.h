#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/account/UserManager.h"
#include "app/foundation/AppInstance.h"
#include "app/foundation/AppPrefs.h"
#include "app/foundation/SceneNavigationUtils.h"
#include "app/laboratory/SpecimenManager.h"
#include "app/scenes/AppScenes.h"
#include "app/startup/PushManager.h"
#include "app/startup/SplashSceneController.h"
#include "app/startup/StartupPages.h"
#include "app/startup/StartupServices.h"
#include "app/widgets/BasePageController.h"
#include "app/widgets/WidgetsController.h"
#include "appsupport/AppTestFixture.h"
#include "devserver/Server.h"
#include "engine/core/Application.h"
#include "engine/core/Node.h"
#include "engine/core/Prefab.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/ui/FixedAdvanceTextMeasurer.h"
#include "engine/ui/TextMeasurer.h"

namespace ktplox::testing {

// The pages other parts of the app make, as small stand-ins that say they
// were opened.
class TestLoginPage : public BasePageController, public ILoginPage {};
class TestSetupUserInfoPage : public BasePageController, public ISetupUserInfoPage {};
class TestUserHomePage : public BasePageController, public IUserHomePage {};
class TestCampaignPage : public BasePageController, public ICampaignPage {
public:
    void SetForegroundMaskShow(bool show) override { maskShown = show; }
    bool maskShown = false;
};

template <typename Page>
engine::Prefab PageTemplate(const std::string& name) {
    return engine::Prefab(name, [](engine::Node& root) { root.AddComponent<Page>(); });
}

// A resource pack that is ready at once, so the launch's timing is the
// launch's own; the real pack has suites of its own.
class ReadyResources : public IResourcePack {
public:
    void Initialize() override {}
    engine::Task<void> LoadAsync() override { return engine::CompletedTask(); }
    bool IsUpdateFinish() const override { return true; }
    UpdateStatus Status() const override { return UpdateStatus::UpdateFinish; }
    std::int32_t DownloadingPercent() const override { return 0; }
    std::int64_t StartUpdateTime() const override { return 0; }
};

// The real start-up scene against the API stand-in and the scripted host.
// The app's clock follows the manual loop's, so frames move both.
class StartupFixture : public AppTestFixture {
protected:
    static constexpr std::int64_t START_TIME = 1700000000;
    static constexpr const char* PHONE = "13912345678";
    static constexpr const char* SMS_CODE = "246810";
    static constexpr const char* CONTROLLER_NODE = "SplashSceneController";

    void SetUp() override {
        AppTestFixture::SetUp();
        engine::TextMeasurer::Install(std::make_shared<engine::FixedAdvanceTextMeasurer>());
        scriptedHost->SetText("getChannelId", "1000");
        scriptedHost->SetText("getDeviceJSON", R"({"model":"test"})");
        AppInstance::SetClock([] { return START_TIME * 1000 + engine::Application::NowMilliseconds(); });
        devserver::ServerOptions options;
        options.accounts.smsCode = SMS_CODE;
        options.accounts.clock = [] { return START_TIME + engine::Application::NowMilliseconds() / 1000; };
        // The launch waits up to five seconds of frame time for the campaign,
        // while its request takes real time: whether it arrives in time would
        // depend on the machine. With nothing to show, a logged-out launch
        // always ends on the login choice; the campaign suites script theirs.
        options.campaign.material = devserver::CampaignOptions::Material::None;
        StartServer(std::move(options));
        scenes::RegisterAppScenes();
        StartupServices::SetResources(std::make_shared<ReadyResources>());
    }

    void TearDown() override {
        SettleSpecimenPictures();
        StartupServices::SetCampaign(nullptr);
        StartupServices::SetResources(nullptr);
        SceneNavigationUtils::Reset();
        PushManager::Manager().Reset();
        users.SetCurrentUser(nullptr);
        users.SetCheckLoginStatusComplete(false);
        engine::TextMeasurer::Install(nullptr);
        AppTestFixture::TearDown();
    }

    // A loaded list fetches its current specimen's pictures ahead of use;
    // the test waits for them rather than leave them half done.
    void SettleSpecimenPictures() {
        SpecimenManager& specimens = SpecimenManager::Manager();
        if (const auto current = specimens.CurrentSpecimen()) {
            const auto icon = specimens.LoadImageAsync(current->smallIconURL);
            const auto slice = specimens.LoadSliceImageAsync(current->sliceImageURL);
            EXPECT_TRUE(RunUntil([&] { return icon.IsCompleted() && slice.IsCompleted(); }));
            loop.Step(3, 0.0);
        }
    }

    // An earlier run of the app: consent given for the stand-in's privacy
    // terms and, when asked, a login whose files stay while this process
    // forgets it.
    std::shared_ptr<UserInfo> EarlierRun(bool loggedIn, const std::string& phone = PHONE) {
        AppPrefs::PutLong(AppInstance::LAST_RUN_TIME_KEY, START_TIME - 86400);
        AppPrefs::PutString(AppInstance::LAST_SHOW_PRIVAY_VERSION_KEY, "1.0.0");
        AppPrefs::PutInt(AppInstance::IS_AGREE_PRIVACY_KEY, 1);
        if (!loggedIn) {
            return nullptr;
        }
        auto user = LogIn(phone);
        users.SetCurrentUser(nullptr);
        server->ClearRequests();
        scriptedHost->ClearCalls();
        return user;
    }

    std::shared_ptr<UserInfo> LogIn(const std::string& phone = PHONE) {
        Value(users.RequestVerifyCodeAsync(phone));
        return Value(users.LoginAsync(phone, SMS_CODE));
    }

    // Builds the scene now; its controller starts in the next frame.
    SplashSceneController* LoadSplashScene() {
        engine::SceneManager::LoadScene(SceneNavigationUtils::SPLASH_SCENE_NAME);
        return controller();
    }

    SplashSceneController* controller() const {
        engine::Node* node = engine::SceneManager::ActiveScene().Find(CONTROLLER_NODE);
        return node ? node->GetComponent<SplashSceneController>() : nullptr;
    }

    WidgetsController* stack() const {
        engine::Node* node = engine::SceneManager::ActiveScene().Find(CONTROLLER_NODE);
        return node ? node->GetComponent<WidgetsController>() : nullptr;
    }

    // The name of the page on top of the start-up scene's stack, "" for none.
    std::string TopPage() const {
        WidgetsController* pages = stack();
        if (!pages) {
            return "";
        }
        engine::Node* top = nullptr;
        for (int i = 0; engine::Node* page = pages->GetPageAtIndex(i); ++i) {
            top = page;
        }
        return top ? top->name() : "";
    }

    engine::Node* Find(const std::string& path) const { return engine::SceneManager::ActiveScene().Find(path); }

    bool Shown(const std::string& path) const {
        engine::Node* node = Find(path);
        return node && node->activeInHierarchy();
    }

    std::string ActiveSceneName() const { return engine::SceneManager::ActiveScene().name(); }

    // Frames of a tenth of a second until done holds.
    bool RunUntil(const std::function<bool()>& done) { return loop.RunUntil(done, ANSWER_WAIT, 0.1); }

    std::size_t CallsTo(const std::string& method) const { return scriptedHost->CountOf(method); }

    // The toasts shown so far, in order.
    std::vector<std::string> Toasts() const {
        std::vector<std::string> toasts;
        for (const auto& call : scriptedHost->CallsTo("makeText")) {
            toasts.push_back(call.args.front());
        }
        return toasts;
    }

    UserManager& users = UserManager::Manager();
};

}  // namespace ktplox::testing
