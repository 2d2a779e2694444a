/*
 * Fills the one shared config inside a static initialiser, so the setting is read once and a later
 * change goes unseen.
 */
#include "app/foundation/TestAppConfig.h"

#include "engine/io/Settings.h"

namespace ktplox {

TestAppConfig& TestAppConfig::AppConfig() {
    static TestAppConfig config = [] {
        TestAppConfig made;
        made.EasyLoginToken = engine::Settings::GetString(EASY_LOGIN_TOKEN_SETTING);
        return made;
    }();
    return config;
}

engine::Task<void> TestAppConfig::LoadAsync() { return engine::CompletedTask(); }

}  // namespace ktplox
