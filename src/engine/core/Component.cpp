/*
 * Changes a component's own state, then hands the consequences to the lifecycle and routine
 * scheduler of the engine context. Enabling and disabling set the flag before the lifecycle is
 * told, and destruction takes the component out of its node before its end is run. Message
 * handlers sit in a list searched by exact method name, one entry per name.
 */
#include "engine/core/Component.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <typeinfo>

#include "engine/core/ChangeCounter.h"
#include "engine/core/Node.h"
#include "engine/core/StructureCounter.h"
#include "engine/core/detail/EngineContext.h"

namespace engine {
namespace {

std::string TypeName(const std::type_info& type) {
    int status = 0;
    // The demangler returns a malloc'ed buffer, or null on failure, when the raw type name is used
    // instead; free accepts both.
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    return name;
}

}  // namespace

Component::~Component() = default;

const std::string& Component::name() const { return _node->name(); }

void Component::SetEnabled(bool enabled) {
    // Setting the same value again leaves both counters alone and causes no second lifecycle call.
    if (_enabled == enabled) {
        return;
    }
    _enabled = enabled;
    ChangeCounter::Bump();
    StructureCounter::Bump();
    auto& lifecycle = detail::Context().lifecycle;
    if (enabled) {
        lifecycle.Activate(*this);
    } else {
        lifecycle.Disable(*this);
    }
}

bool Component::isActiveAndEnabled() const { return _enabled && !IsDestroyed() && _node->activeInHierarchy(); }

RoutineHandle Component::StartRoutine(Routine routine) {
    return RoutineHandle(detail::Context().routines.Start(*this, std::move(routine)));
}

void Component::StopAllRoutines() {
    // The list is moved out first, so the loop walks a vector that a change to _routines during
    // Stop cannot invalidate.
    auto routines = std::move(_routines);
    _routines.clear();
    auto& scheduler = detail::Context().routines;
    for (const auto& routine : routines) {
        scheduler.Stop(*routine);
    }
}

void Component::RegisterMessageHandler(std::string method, MessageHandler handler) {
    auto it = std::find_if(_messageHandlers.begin(), _messageHandlers.end(),
                           [&](const auto& entry) { return entry.first == method; });
    if (it != _messageHandlers.end()) {
        it->second = std::move(handler);
    } else {
        _messageHandlers.emplace_back(std::move(method), std::move(handler));
    }
}

bool Component::ReceiveMessage(const std::string& method, const std::string& text) {
    for (const auto& [name, handler] : _messageHandlers) {
        if (name == method) {
            auto call = handler;  // the handler may replace itself
            call(text);
            return true;
        }
    }
    return false;
}

// typeid on a polymorphic object gives the derived type, so the log names the concrete component.
std::string Component::Describe() const { return TypeName(typeid(*this)) + " on " + _node->Path(); }

void Destroy(Component* component) {
    if (!component || component->IsDestroyed()) {
        return;
    }
    auto& components = component->node()._components;
    auto it = std::find_if(components.begin(), components.end(),
                           [component](const auto& owned) { return owned.get() == component; });
    if (it == components.end()) {
        return;  // already on its way out
    }
    // Ownership leaves the node before the end is run, so a nested Destroy of the same component
    // finds no entry and returns. The local pointer keeps the object alive until QueueFree takes
    // it.
    auto owned = std::move(*it);
    components.erase(it);
    auto& lifecycle = detail::Context().lifecycle;
    lifecycle.StructureChanged();
    lifecycle.EndComponent(*component);
    lifecycle.QueueFree(std::move(owned));
}

}  // namespace engine
