/*
 * Shared helpers that turn what the engine does into lists a test can compare. Recorder writes its
 * lifecycle callbacks into a journal owned by the test, and LogCapture collects log messages from
 * its construction to its destruction.
 */
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Node.h"

namespace engine::coretest {

using Journal = std::vector<std::string>;

// Writes "label.Callback" for every lifecycle callback, and "label.~" when freed.
class Recorder : public Component {
public:
    // Keeps a reference to the journal, which has to outlive the component: even the destructor
    // writes to it.
    Recorder(Journal& journal, std::string label) : _journal(journal), _label(std::move(label)) {}
    ~Recorder() override { Write("~"); }

    void Write(const std::string& what) { _journal.push_back(_label + "." + what); }

protected:
    void Awake() override { Write("Awake"); }
    void OnEnable() override { Write("OnEnable"); }
    void Start() override { Write("Start"); }
    void Update() override { Write("Update"); }
    void LateUpdate() override { Write("LateUpdate"); }
    void OnDisable() override { Write("OnDisable"); }
    void OnDestroy() override { Write("OnDestroy"); }

private:
    Journal& _journal;
    std::string _label;
};

// A component with no behaviour of its own, for routines and tasks.
class Host : public Component {};

struct LogEntry {
    LogKind kind;
    std::string message;
    std::string stack;
};

// Records what reaches the platform log hook while it lives.
class LogCapture {
public:
    // The handler captures this, so the object must stay where it was built. The entries are
    // declared before the subscription and therefore exist before the first message can arrive.
    LogCapture()
        : _subscription(Log::MessageReceived().Add([this](LogKind kind, const std::string& message, const std::string& stack) {
              entries.push_back({kind, message, stack});
          })) {}
    ~LogCapture() { Log::MessageReceived().Remove(_subscription); }
    // A copy would remove the same subscription a second time, while the handler went on filling
    // the original.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Returns copies in the order received, or an empty list if nothing of that kind was logged.
    std::vector<LogEntry> Of(LogKind kind) const {
        std::vector<LogEntry> found;
        for (const auto& entry : entries) {
            if (entry.kind == kind) {
                found.push_back(entry);
            }
        }
        return found;
    }

    std::vector<LogEntry> entries;

private:
    Log::Hook::Subscription _subscription;
};

}  // namespace engine::coretest
