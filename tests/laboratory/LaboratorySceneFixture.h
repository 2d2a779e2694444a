#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/account/UserManager.h"
#include "app/foundation/AppInstance.h"
#include "app/foundation/AppPrefs.h"
#include "app/foundation/ReportManager.h"
#include "app/foundation/SceneNavigationUtils.h"
#include "app/laboratory/BaseLaboratoryController.h"
#include "app/laboratory/SpecimenManager.h"
#include "app/scenes/AppScenes.h"
#include "app/startup/StartupServices.h"
#include "appsupport/AppTestFixture.h"
#include "devserver/Server.h"
#include "engine/core/Application.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/io/Settings.h"
#include "engine/ui/Button.h"
#include "engine/ui/FixedAdvanceTextMeasurer.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextMeasurer.h"

namespace ktplox::testing {

// The laboratory scene as the app builds it, entered by a user whose list
// the API stand-in served. The stand-in runs over TLS as the API and the
// analytics host, so the benches' reports arrive as the app sends them.
class LaboratorySceneFixture : public AppTestFixture {
protected:
    static constexpr std::int64_t START_TIME = 1700000000;
    static constexpr const char* PHONE = "13912345678";
    static constexpr const char* OTHER_PHONE = "13800001111";
    static constexpr const char* SMS_CODE = "246810";
    static constexpr const char* LIST_PATH = "/talmorith/userSpecimenList";
    static constexpr const char* EXPERIMENT = "ExperimentBench/Observatory/Canvas/";
    static constexpr const char* SETTLE_SCENE_NAME = "AfterTheLaboratory";

    void SetUp() override {
        AppTestFixture::SetUp();
        engine::TextMeasurer::Install(std::make_shared<engine::FixedAdvanceTextMeasurer>());
        scriptedHost->SetText("getChannelId", "1000");
        scriptedHost->SetText("getDeviceJSON", R"({"model":"test"})");
        AppPrefs::PutInt(AppInstance::IS_AGREE_PRIVACY_KEY, 1);
        AppInstance::SetClock([] { return START_TIME * 1000 + engine::Application::NowMilliseconds(); });
        devserver::ServerOptions options;
        options.accounts.smsCode = SMS_CODE;
        options.accounts.clock = [] { return START_TIME + engine::Application::NowMilliseconds() / 1000; };
        StartTlsServer(std::move(options));
        engine::Settings::Set("ca_bundle", certificate.caPath);
        engine::Settings::Set(ReportManager::ANALYTICS_HOST_SETTING, server->Address());
        scenes::RegisterAppScenes();
        SpecimenManager::Manager().Initialize();
        _loadSubscription = engine::SceneManager::SceneLoaded().Add(
            [this](engine::Scene& scene) { loadedScenes.push_back(scene.name()); });
    }

    void TearDown() override {
        engine::SceneManager::SceneLoaded().Remove(_loadSubscription);
        SettleIcons();
        AppTestFixture::TearDown();
    }

    std::shared_ptr<UserInfo> LogIn(const std::string& phone = PHONE) {
        Value(users.RequestVerifyCodeAsync(phone));
        auto user = Value(users.LoginAsync(phone, SMS_CODE));
        Finish(specimens.LoadAsync(user));
        return user;
    }

    // Builds the scene; it starts with the next frames. Between the two a
    // test may take parts away from the scene as it was built.
    void BuildLaboratory() {
        engine::SceneManager::LoadScene(SceneNavigationUtils::OBSERVATORY_SCENE_NAME);
        loadedScenes.clear();
    }
    void StartLaboratory() { loop.Step(2); }
    void EnterLaboratory() {
        BuildLaboratory();
        StartLaboratory();
    }

    // The stand-in's specimens as a list answer, only those of the ids.
    nlohmann::ordered_json ListOf(const std::vector<std::string>& ids) const {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const auto& id : ids) {
            const std::string base = server->BaseUrl() + "/specimens/" + id;
            list.push_back({{"sid", id},
                            {"sname", "标本" + id},
                            {"description", "切片" + id},
                            {"smallImgUrl", base + "/icon.png"},
                            {"bigImgUrl", base + "/slice.png"}});
        }
        return {{"hasNext", 0}, {"list", list}};
    }
    static std::vector<std::string> Ids(int count) {
        std::vector<std::string> ids;
        for (int i = 1; i <= count; ++i) {
            ids.push_back(std::to_string(1000 + i));
        }
        return ids;
    }

    engine::Node* Find(const std::string& path) const { return engine::SceneManager::ActiveScene().Find(path); }
    bool Shown(const std::string& path) const {
        engine::Node* node = Find(path);
        return node && node->activeInHierarchy();
    }
    std::string Text(const std::string& path) const {
        engine::Node* node = Find(path);
        const auto* text = node ? node->GetComponent<engine::ui::Text>() : nullptr;
        return text ? text->text() : "<no text at " + path + ">";
    }
    engine::ui::Button* ButtonAt(const std::string& path) const {
        engine::Node* node = Find(path);
        return node ? node->GetComponent<engine::ui::Button>() : nullptr;
    }
    void Click(const std::string& path) {
        engine::ui::Button* button = ButtonAt(path);
        ASSERT_NE(button, nullptr) << path;
        // A box shown in the last frame wires its buttons when it starts.
        loop.Step();
        button->onClick.Invoke();
        loop.Step();
    }
    BaseLaboratoryController* Shell(const std::string& benchPath = "ExperimentBench/Observatory") const {
        engine::Node* node = Find(benchPath);
        return node ? node->GetComponent<BaseLaboratoryController>() : nullptr;
    }
    std::string ActiveSceneName() const { return engine::SceneManager::ActiveScene().name(); }

    std::size_t IconRequests(const std::string& id) const {
        return server->RequestsTo("/specimens/" + id + "/icon.png").size();
    }

    // The icon queue and the slice cache work on after a test: every icon and
    // the current slice end before the stand-in stops, and the queue gets
    // app time past its longest pause after a failure.
    void SettleIcons() {
        if (!server || !server->IsRunning()) {
            return;
        }
        // Out of the scene first: its cells queue no more, and its heartbeat
        // files nothing while the clock runs on.
        engine::SceneManager::RegisterScene(SETTLE_SCENE_NAME, [](engine::Scene&) {});
        engine::SceneManager::LoadScene(SETTLE_SCENE_NAME);
        std::vector<engine::Task<std::shared_ptr<engine::Sprite>>> pictures;
        for (const auto& specimen : specimens.LoadedSpecimenList()) {
            pictures.push_back(specimens.LoadImageAsync(specimen->smallIconURL));
        }
        if (const auto current = specimens.CurrentSpecimen()) {
            pictures.push_back(specimens.LoadSliceImageAsync(current->sliceImageURL));
        }
        const auto done = [&] {
            return std::all_of(pictures.begin(), pictures.end(), [](const auto& task) { return task.IsCompleted(); });
        };
        EXPECT_TRUE(loop.RunUntil(done, ANSWER_WAIT, 0.1));
        loop.Step(static_cast<int>(SpecimenManager::CACHE_RETRY_LONGEST_PAUSE_MS / 100 + 10), 0.1);
        SettleRequests();
    }


    UserManager& users = UserManager::Manager();
    SpecimenManager& specimens = SpecimenManager::Manager();
    std::vector<std::string> loadedScenes;

private:
    engine::Event<engine::Scene&>::Subscription _loadSubscription = 0;
};

}  // namespace ktplox::testing
