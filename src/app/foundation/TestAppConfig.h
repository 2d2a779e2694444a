#pragma once

#include <string>

#include "engine/core/Task.h"

namespace ktplox {

// The values the bridge answers in the desktop editor in place of the host's.
class TestAppConfig {
public:
    std::string ChannelId = "1000";
    std::string SubChannelId;
    std::string OAID;
    std::string AndroidId;
    // The setting that gives the one-tap token of the simulator, for test runs.
    static constexpr const char* EASY_LOGIN_TOKEN_SETTING = "test_easy_login_token";

    // Handed over by the one-tap login simulator: EASY_LOGIN_TOKEN_SETTING,
    // empty unless set. A credential: never logged.
    std::string EasyLoginToken;

    // The single set, created on first use.
    static TestAppConfig& AppConfig();

    // The substitutes are built in; there is nothing to load.
    static engine::Task<void> LoadAsync();
};

}  // namespace ktplox
