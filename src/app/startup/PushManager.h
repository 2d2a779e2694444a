#pragma once

#include <string>

#include "engine/core/Task.h"

namespace ktplox {

// Uploads the host's push registration id to "/regId", once per process,
// with the install id and, when somebody is logged in, the user id. Main thread.
class PushManager {
public:
    static PushManager& Manager();

    // Started without waiting; an empty id does nothing, and so does every id
    // after the first. A failed upload is logged and not repeated.
    engine::Task<void> Register(std::string regId);

    // Back to the state of a new process; for tests.
    void Reset() { _regId.clear(); }

private:
    PushManager() = default;

    engine::Task<void> Upload(std::string regId);

    std::string _regId;
};

}  // namespace ktplox
