#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Node.h"

namespace engine::scene3d {

// Plays procedural clips chosen by parameters. Each state's clip is a
// function of the time spent in the state that poses the animator's node
// (and its children); transitions leave the current state when all their
// conditions on the parameters hold. Evaluated in LateUpdate, so parameters
// set in Update show the same frame. The first state added is the entry state.
class Animator : public Component {
public:
    using Clip = std::function<void(Node& node, float time)>;

    struct Condition {
        enum class Mode { If, IfNot, Greater, Less };
        std::string parameter;
        Mode mode = Mode::If;
        float threshold = 0.0f;  // for Greater and Less
    };

    void AddState(std::string name, Clip clip);
    // Taken in the order added; the first whose conditions all hold wins.
    void AddTransition(std::string from, std::string to, std::vector<Condition> conditions);

    // Parameters not set read false and 0.
    void SetBool(const std::string& name, bool value);
    bool GetBool(const std::string& name) const;
    void SetFloat(const std::string& name, float value);
    float GetFloat(const std::string& name) const;

    // Multiplies the clip time; 0 holds the pose.
    float speed() const { return _speed; }
    void SetSpeed(float speed) { _speed = speed; }

    // Enters the state and plays its clip from the start, also when it is
    // the current one; an unknown state is ignored.
    void Play(const std::string& state);

    // "" before a state was added.
    const std::string& currentState() const { return _current; }
    float stateTime() const { return _stateTime; }

protected:
    void LateUpdate() override;

private:
    struct Transition {
        std::string from;
        std::string to;
        std::vector<Condition> conditions;
    };

    bool Holds(const Condition& condition) const;
    void FollowTransition();

    std::map<std::string, Clip, std::less<>> _states;
    std::vector<Transition> _transitions;
    std::map<std::string, bool, std::less<>> _bools;
    std::map<std::string, float, std::less<>> _floats;
    std::string _current;
    float _stateTime = 0.0f;
    float _speed = 1.0f;
};

}  // namespace engine::scene3d
