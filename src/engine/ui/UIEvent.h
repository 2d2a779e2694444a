#pragma once

#include <functional>
#include <utility>

#include "engine/core/Event.h"

namespace engine::ui {

// A control's event. Listeners bound by the scene's template (persistent)
// are kept apart from listeners added by code: RemoveAllListeners removes
// only the latter. Invoke calls the persistent ones first, each group in
// the order added; a throwing listener is logged and the rest still run.
template <typename... Args>
class UIEvent {
public:
    using Listener = std::function<void(Args...)>;
    using Subscription = typename Event<Args...>::Subscription;

    void AddPersistentListener(Listener listener) { _persistent.Add(std::move(listener)); }
    Subscription AddListener(Listener listener) { return _runtime.Add(std::move(listener)); }
    bool RemoveListener(Subscription subscription) { return _runtime.Remove(subscription); }
    void RemoveAllListeners() { _runtime.Clear(); }

    std::size_t persistentListenerCount() const { return _persistent.Count(); }
    std::size_t listenerCount() const { return _runtime.Count(); }

    void Invoke(Args... args) const {
        _persistent.Invoke(args...);
        _runtime.Invoke(args...);
    }

private:
    Event<Args...> _persistent;
    Event<Args...> _runtime;
};

}  // namespace engine::ui
