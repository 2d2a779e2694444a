#pragma once

#include <glm/vec2.hpp>

#include "engine/core/Node.h"

namespace ktplox {

// Draws the eye to a control by shaking its node sideways for a moment, each
// time it is restarted while enabled; at rest the node stands where it was
// when the shake first ran.
class AttentionShake : public engine::Component {
public:
    static constexpr float DURATION_SECONDS = 0.5f;
    static constexpr float AMPLITUDE = 16.0f;
    static constexpr float CYCLES = 3.0f;

    // Plays the shake again from its start.
    void Restart();
    bool IsPlaying() const { return _elapsed < DURATION_SECONDS; }

protected:
    void Update() override;
    void OnDisable() override;

private:
    void MoveTo(float offset);

    float _elapsed = DURATION_SECONDS;
    bool _hasRestPosition = false;
    glm::vec2 _restPosition{0.0f};
};

}  // namespace ktplox
