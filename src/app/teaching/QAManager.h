#pragma once

namespace ktplox {

// The question-and-answer service. The specimen service initialises it once
// its first list has loaded.
class QAManager {
public:
    static QAManager& Manager();
    // Tests only: the service as first made, not initialised.
    static void ResetForTests();

    // The first call only; later calls do nothing.
    void Initialize();
    bool IsInitialized() const { return _initialized; }

private:
    QAManager() = default;

    bool _initialized = false;
};

}  // namespace ktplox
