#pragma once

#include "support/ProcessState.h"

namespace ktplox::testing {

// What the app's services keep for the life of the process: the app
// instance's flags and clock, the host's cached answers, the loggers, the
// user, specimen, report, cache, track, text, question and campaign
// services, the decoded textures, the scene navigation, the start-up
// services and what the pages keep for the process (the specimen panel's
// page, the user home's popup), then the engine's process state. Each fixture
// of the app holds an AppStateGuard (AppTestFixture does), so a binary's
// tests pass in any order in one process and a new suite inherits the reset.
class AppState {
public:
    static void Reset();
};

// Resets the app state when it goes out of scope. Declared before the
// fixture's loop, so work a test left unfinished can no longer resume into
// the fresh services.
class AppStateGuard {
public:
    AppStateGuard() = default;
    ~AppStateGuard() { AppState::Reset(); }
    AppStateGuard(const AppStateGuard&) = delete;
    AppStateGuard& operator=(const AppStateGuard&) = delete;
};

}  // namespace ktplox::testing
