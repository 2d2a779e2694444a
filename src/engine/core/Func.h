#pragma once

#include <functional>
#include <optional>

#include "engine/core/Event.h"

namespace engine {

// A multicast delegate that answers: every listener runs (as with Event) and
// Invoke gives the answer of the last one that returned, or nothing when
// there is no listener or every one threw.
template <typename R, typename... Args>
class Func : public detail::ListenerList<std::function<R(Args...)>> {
public:
    using Handler = std::function<R(Args...)>;

    std::optional<R> Invoke(Args... args) const {
        std::optional<R> answer;
        this->ForEachListener([&](const Handler& handler) { answer = handler(args...); });
        return answer;
    }
};

}  // namespace engine
