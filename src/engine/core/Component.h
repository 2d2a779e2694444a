#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/Task.h"

namespace engine {

class Node;

namespace detail {
class Lifecycle;
class RoutineScheduler;
}  // namespace detail

// Behaviour attached to a node (Node::AddComponent). The engine calls the
// lifecycle methods on the main thread: Awake and OnEnable as soon as the
// component is on an active node (at creation, or at first activation),
// Start once before its first Update in the next frame's start pass, Update
// and LateUpdate each frame while enabled on an active node, OnDisable when
// it stops being enabled and active, OnDestroy when destroyed. An exception
// thrown out of any of them is logged and the frame goes on.
// Components include engine/core/Node.h, which brings this header with it.
class Component : public Object {
public:
    ~Component() override;

    Node& node() const { return *_node; }
    const std::string& name() const;

    bool enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    // Enabled and on a node that is active in the hierarchy.
    bool isActiveAndEnabled() const;

    // Starts a routine for this component; it runs at once up to its first
    // wait. On a node that is not active (or a destroyed component) it is
    // refused with an Error log and the handle is not running.
    RoutineHandle StartRoutine(Routine routine);
    void StopAllRoutines();

    // Binds the task to this component: once the component is destroyed the
    // task is not resumed again. Returns the same task.
    template <typename T>
    Task<T> StartTask(Task<T> task) {
        task.BindTo(Lifetime());
        return task;
    }

    // Receives SendMessage(nodeName, method, text) addressed to this
    // component's node. A second handler for the same method replaces the first.
    using MessageHandler = std::function<void(const std::string& text)>;
    void RegisterMessageHandler(std::string method, MessageHandler handler);

    // Calls the handler registered for method; false when there is none.
    bool ReceiveMessage(const std::string& method, const std::string& text);

    // "TypeName on Root/Child", for log entries.
    std::string Describe() const;

protected:
    Component() = default;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // Once per fixed step of the frame (Application), before Update.
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

private:
    friend class Node;
    friend class detail::Lifecycle;
    friend void Destroy(Component* component);
    friend class detail::RoutineScheduler;

    Node* _node = nullptr;
    bool _enabled = true;
    bool _awakened = false;
    bool _onEnabledCalled = false;  // OnEnable ran and OnDisable has not since
    bool _started = false;
    std::vector<std::shared_ptr<detail::RoutineState>> _routines;
    std::vector<std::pair<std::string, MessageHandler>> _messageHandlers;
};

// Destroys the component at once (OnDisable, OnDestroy, routines stopped,
// removed from its node); its memory is freed at the end of the frame.
void Destroy(Component* component);

}  // namespace engine
