#pragma once

#include <memory>
#include <string>

#include "account/AccountFixture.h"
#include "app/startup/ResourceManager.h"
#include "app/widgets/WidgetsController.h"
#include "engine/core/Node.h"
#include "engine/core/Prefab.h"
#include "support/UiTestCanvas.h"
#include "widgets/PageStackTestScene.h"

namespace ktplox::testing {

// The account service against the stand-in, a scene with a page stack, and
// the build's resource pack unpacked into the data directory.
class AccountPagesFixture : public AccountFixture {
protected:
    void SetUp() override {
        AccountFixture::SetUp();
        ResourceManager::ResetManager();
        ResourceManager::Manager().Initialize();
        Finish(ResourceManager::Manager().LoadAsync());
        ui = std::make_unique<engine::testing::UiTestCanvas>();
        scene = std::make_unique<PageStackTestScene>(*ui);
        loop.Step();
    }

    void TearDown() override {
        users.ClearUserInfo();
        ResourceManager::ResetManager();
        AccountFixture::TearDown();
    }

    // Made from the template and pushed, then started.
    template <typename Controller>
    Controller* OpenPage(const engine::Prefab& pageTemplate, bool backable = true) {
        engine::Node* page = engine::Instantiate(pageTemplate);
        stack().PushPage(page, backable);
        loop.Step();
        return page->GetComponent<Controller>();
    }

    WidgetsController& stack() const { return *scene->stack; }

    // The texts of the toasts shown so far, in order.
    std::vector<std::string> Toasts() const {
        std::vector<std::string> texts;
        for (const auto& call : scriptedHost->CallsTo("makeText")) {
            texts.push_back(call.args.front());
        }
        return texts;
    }

    bool WaitForToast(std::size_t count = 1) {
        return loop.RunUntil([&] { return Toasts().size() >= count; }, ANSWER_WAIT, 0.0);
    }

    std::unique_ptr<engine::testing::UiTestCanvas> ui;
    std::unique_ptr<PageStackTestScene> scene;
};

}  // namespace ktplox::testing
