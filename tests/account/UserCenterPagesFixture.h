#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "account/AccountFixture.h"
#include "app/account/UserHomePageController.h"
#include "app/foundation/DataLayout.h"
#include "app/foundation/ReportManager.h"
#include "app/foundation/SceneNavigationUtils.h"
#include "app/startup/ResourceManager.h"
#include "devserver/Reply.h"
#include "engine/core/Application.h"
#include "engine/core/Prefab.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/io/Files.h"
#include "engine/media/ImageCodec.h"
#include "engine/media/Texture2D.h"
#include "support/UiTestCanvas.h"
#include "widgets/PageStackTestScene.h"

namespace ktplox::testing {

// The account pages on a page stack, against the API stand-in over TLS
// (which also takes the analytics reports when asked to). The two scenes
// they leave for are empty stand-ins here; loading one replaces the test's
// page stack.
class UserCenterPagesFixture : public AccountFixture {
protected:
    bool OverTls() const override { return true; }

    void SetUp() override {
        AccountFixture::SetUp();
        // Logins on these pages get no specimen list.
        server->Script("/talmorith/userSpecimenList", devserver::Reply::Api(500001, "busy"));
        ResourceManager::ResetManager();
        ResourceManager::Manager().Initialize();
        for (const char* name : {SceneNavigationUtils::SPLASH_SCENE_NAME, SceneNavigationUtils::OBSERVATORY_SCENE_NAME}) {
            engine::SceneManager::RegisterScene(name, [](engine::Scene&) {});
        }
        _sceneLoaded = engine::SceneManager::SceneLoaded().Add(
            [this](engine::Scene& loaded) { loadedScenes.push_back(loaded.name()); });
        loop.Step();  // the stack starts
    }

    void TearDown() override {
        if (_reporting) {
            DrainReports();
        }
        engine::SceneManager::SceneLoaded().Remove(_sceneLoaded);
        ResourceManager::ResetManager();
        AccountFixture::TearDown();
    }

    // From now on the reports go to the stand-in too.
    void ServeReports() {
        engine::Settings::Set(ReportManager::ANALYTICS_HOST_SETTING, server->Address());
        _reporting = true;
    }

    // Reports are sent without anyone waiting for them: frames run until no
    // new one has come for a while, so every answer has arrived before the
    // loop goes.
    void DrainReports() {
        std::size_t received = 0;
        do {
            received = server->Requests().size();
            loop.RunUntil([] { return false; }, std::chrono::milliseconds(300), 0.0);
        } while (server->Requests().size() != received);
    }

    // The page made from the template, pushed backable and started.
    template <typename Controller>
    Controller* Push(const engine::Prefab& pageTemplate) {
        engine::Node* page = engine::Instantiate(pageTemplate);
        scene.stack->PushPage(page, true);
        loop.Step();
        return page->GetComponent<Controller>();
    }

    // An avatar picture of the resource pack in that colour. A noisy one
    // (all but its first pixel) makes a large file that is slow to read.
    std::shared_ptr<engine::Texture2D> AddAvatar(const std::string& id, engine::Color32 color, int side = 8,
                                                 bool noisy = false) {
        auto picture = std::make_shared<engine::Texture2D>(side, side);
        std::uint32_t noise = 12345;
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                noise = noise * 1664525u + 1013904223u;
                const auto n = static_cast<std::uint8_t>(noise >> 24);
                picture->SetPixel(x, y, noisy && (x | y) ? engine::Color32{n, n, n, 255} : color);
            }
        }
        const auto dir = std::filesystem::path(ResourceManager::Manager().ResourceDir()) / ResourceManager::AVATAR_DIR;
        std::filesystem::create_directories(dir);
        engine::Files::WriteBytes(dir / (id + ".png"), engine::ImageCodec::EncodePNG(*picture));
        return picture;
    }

    // The colour of the picture's first pixel; all-zero without one.
    static engine::Color32 ColorOf(const std::shared_ptr<engine::Sprite>& picture) {
        return picture ? picture->Texture()->GetPixel(0, 0) : engine::Color32{};
    }

    std::vector<std::string> Toasts() const {
        std::vector<std::string> texts;
        for (const host::HostCall& call : scriptedHost->CallsTo("makeText")) {
            texts.push_back(call.args.front());
        }
        return texts;
    }

    // The acts of the action reports received so far.
    std::vector<std::string> ReportedActions() const {
        std::vector<std::string> acts;
        for (const auto& request : server->RequestsTo(ReportManager::ACTION_REPORT_PATH)) {
            acts.push_back(request.QueryValue("a1").value_or(""));
        }
        return acts;
    }

    std::size_t CountOf(const std::vector<std::string>& values, const std::string& value) const {
        return static_cast<std::size_t>(std::count(values.begin(), values.end(), value));
    }

    // Waits until count action reports of that act have arrived.
    bool WaitForAction(ReportManager::Action action, std::size_t count = 1) {
        const std::string act = std::to_string(static_cast<int>(action));
        return loop.RunUntil([&] { return CountOf(ReportedActions(), act) >= count; }, ANSWER_WAIT, 0.0);
    }

    bool _reporting = false;
    engine::testing::UiTestCanvas ui;
    PageStackTestScene scene{ui};
    std::vector<std::string> loadedScenes;
    engine::Event<engine::Scene&>::Subscription _sceneLoaded = 0;
};

}  // namespace ktplox::testing
