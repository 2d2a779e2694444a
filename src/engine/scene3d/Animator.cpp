/*
 * Runs a state machine in LateUpdate: FollowTransition may switch the state, then the state's time
 * advances and its clip poses the node. States, transitions and parameters are looked up by name,
 * so they can be added in any order, except that the first AddState picks the entry state.
 */
#include "engine/scene3d/Animator.h"

#include "engine/core/Time.h"

namespace engine::scene3d {

void Animator::AddState(std::string name, Clip clip) {
    if (_current.empty()) {
        _current = name;
    }
    _states[std::move(name)] = std::move(clip);
}

void Animator::AddTransition(std::string from, std::string to, std::vector<Condition> conditions) {
    _transitions.push_back({std::move(from), std::move(to), std::move(conditions)});
}

void Animator::Play(const std::string& state) {
    if (_states.contains(state)) {
        _current = state;
        _stateTime = 0.0f;
    }
}

void Animator::SetBool(const std::string& name, bool value) { _bools[name] = value; }

bool Animator::GetBool(const std::string& name) const {
    auto it = _bools.find(name);
    return it != _bools.end() && it->second;
}

void Animator::SetFloat(const std::string& name, float value) { _floats[name] = value; }

float Animator::GetFloat(const std::string& name) const {
    auto it = _floats.find(name);
    return it == _floats.end() ? 0.0f : it->second;
}

bool Animator::Holds(const Condition& condition) const {
    switch (condition.mode) {
        case Condition::Mode::If: return GetBool(condition.parameter);
        case Condition::Mode::IfNot: return !GetBool(condition.parameter);
        case Condition::Mode::Greater: return GetFloat(condition.parameter) > condition.threshold;
        case Condition::Mode::Less: return GetFloat(condition.parameter) < condition.threshold;
    }
    return false;
}

void Animator::FollowTransition() {
    for (const auto& transition : _transitions) {
        // A transition whose target has not been added is passed over, so _current is not led to a
        // missing state.
        if (transition.from != _current || !_states.contains(transition.to)) {
            continue;
        }
        // Starts true, so a transition without conditions is taken at once.
        bool allHold = true;
        for (const auto& condition : transition.conditions) {
            allHold = allHold && Holds(condition);
        }
        if (allHold) {
            // One switch per call: a chain of transitions takes a frame for each.
            _current = transition.to;
            _stateTime = 0.0f;
            return;
        }
    }
}

void Animator::LateUpdate() {
    FollowTransition();
    auto state = _states.find(_current);
    if (state == _states.end()) {
        return;
    }
    // Time is added after the switch, so a new state's first pose is one scaled frame in, not at
    // 0.
    _stateTime += Time::deltaTime() * _speed;
    if (state->second) {
        state->second(node(), _stateTime);
    }
}

}  // namespace engine::scene3d
