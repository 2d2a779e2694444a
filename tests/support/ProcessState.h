#pragma once

namespace engine::testing {

// What a test may change that outlives its loop and its nodes: the screen
// (size, dpi, safe area), the platform, the log hook's
// listeners, the installed text measurer and the clipboard hook. Every
// fixture that touches one of them calls Reset in its tear-down (or holds a
// ProcessStateGuard), so the tests of a binary pass in any order in one process.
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
