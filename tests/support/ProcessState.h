#pragma once

namespace engine::testing {

// What a test may change that outlives its loop and its nodes: the screen
// (size, dpi, safe area), the platform, the texture renderer, the log hook's
// listeners, the installed text measurer, the clipboard hook and the values
// given to Settings::Set (the settings file is read again). Every
// fixture that touches one of them holds a ProcessStateGuard (declared
// before a TempDir, whose "data_dir" must outlive the nodes' teardown), so
// the tests of a binary pass in any order in one process. Environment
// variables are restored by ScopedEnvironment.
class ProcessState {
public:
    static void Reset();
};

// Resets the process state when it goes out of scope.
class ProcessStateGuard {
public:
    ProcessStateGuard() = default;
    ~ProcessStateGuard() { ProcessState::Reset(); }
    ProcessStateGuard(const ProcessStateGuard&) = delete;
    ProcessStateGuard& operator=(const ProcessStateGuard&) = delete;
};

}  // namespace engine::testing
