/*
 * Lets a test build controls on a canvas while a log hook copies each message and its kind into a
 * list, which LoggedOf filters afterwards. The hook is set in the constructor, so messages logged
 * while a derived fixture builds its nodes there are caught too.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "appsupport/AppTestFixture.h"
#include "engine/core/Log.h"
#include "engine/media/Sprite.h"
#include "engine/media/Texture2D.h"
#include "support/UiTestCanvas.h"

namespace ktplox::testing {

// The app on the manual loop with a UI to build the observatory's controls
// in, and what reaches the platform log meanwhile.
class LaboratoryUiFixture : public AppTestFixture {
protected:
    LaboratoryUiFixture()
        : _logSubscription(engine::Log::MessageReceived().Add(
              [this](engine::LogKind kind, const std::string& message, const std::string&) {
                  logged.push_back({kind, message});
              })) {}
    // The callback holds this, so it must be gone before logged is destroyed.
    ~LaboratoryUiFixture() override { engine::Log::MessageReceived().Remove(_logSubscription); }

    static std::shared_ptr<engine::Sprite> Picture() {
        return engine::Sprite::Create(std::make_shared<engine::Texture2D>(1, 1));
    }

    std::vector<std::string> LoggedOf(engine::LogKind kind) const {
        std::vector<std::string> found;
        for (const auto& entry : logged) {
            if (entry.kind == kind) {
                found.push_back(entry.message);
            }
        }
        return found;
    }

    struct Entry {
        engine::LogKind kind;
        std::string message;
    };
    std::vector<Entry> logged;
    engine::testing::UiTestCanvas ui;

private:
    // Declared last so that logged already exists when the hook may first write to it.
    engine::Log::Hook::Subscription _logSubscription;
};

}  // namespace ktplox::testing
