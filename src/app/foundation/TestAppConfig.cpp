#include "app/foundation/TestAppConfig.h"

namespace ktplox {

TestAppConfig& TestAppConfig::AppConfig() {
    static TestAppConfig config;
    return config;
}

engine::Task<void> TestAppConfig::LoadAsync() { return engine::CompletedTask(); }

}  // namespace ktplox
