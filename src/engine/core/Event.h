#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

// Reports an exception escaping a listener; defined with the log.
void ReportListenerException(std::exception_ptr error);

namespace detail {

// The listeners of an event or delegate, called in registration order on a
// snapshot taken when a call starts, so adding or removing during a call
// affects only the next one. A throwing listener is logged and the others
// still run.
template <typename Handler>
class ListenerList {
public:
    using Subscription = std::uint64_t;

    Subscription Add(Handler handler) {
        Subscription id = ++_lastId;
        _listeners.push_back({id, std::move(handler)});
        return id;
    }

    // Returns false when the subscription was not (or no longer) registered.
    bool Remove(Subscription id) {
        for (auto it = _listeners.begin(); it != _listeners.end(); ++it) {
            if (it->id == id) {
                _listeners.erase(it);
                return true;
            }
        }
        return false;
    }

    void Clear() { _listeners.clear(); }
    std::size_t Count() const { return _listeners.size(); }
    bool Empty() const { return _listeners.empty(); }

protected:
    template <typename Call>
    void ForEachListener(Call call) const {
        auto snapshot = _listeners;
        for (auto& listener : snapshot) {
            try {
                call(listener.handler);
            } catch (...) {
                ReportListenerException(std::current_exception());
            }
        }
    }

private:
    struct Listener {
        Subscription id;
        Handler handler;
    };
    std::vector<Listener> _listeners;
    Subscription _lastId = 0;
};

}  // namespace detail

// A multicast event.
template <typename... Args>
class Event : public detail::ListenerList<std::function<void(Args...)>> {
public:
    using Handler = std::function<void(Args...)>;

    void Invoke(Args... args) const {
        this->ForEachListener([&](const Handler& handler) { handler(args...); });
    }

    // Calls the listeners once and forgets them. They are taken out before
    // the first call, so a listener may add new ones for the next time.
    void InvokeOnce(Args... args) {
        const Event taken = *this;
        this->Clear();
        taken.Invoke(args...);
    }
};

}  // namespace engine
