/*
 * Moves a node along x on a sine wave that shrinks to nothing. Restart notes the rest position and
 * zeroes the clock, Update advances the clock and places the node, and OnDisable cuts a running
 * shake short and puts the node back.
 */
#include "app/widgets/AttentionShake.h"

#include <cmath>
#include <numbers>

#include "engine/core/Time.h"
#include "engine/ui/RectTransform.h"

namespace ktplox {

void AttentionShake::Restart() {
    // Taken once only: a restart in mid-shake would otherwise store a displaced position as the
    // rest.
    if (!_hasRestPosition) {
        if (const auto* rect = engine::ui::RectTransform::Find(&node())) {
            _restPosition = rect->anchoredPosition;
            _hasRestPosition = true;
        }
    }
    _elapsed = 0.0f;
}

void AttentionShake::Update() {
    if (!IsPlaying()) {
        return;
    }
    _elapsed += engine::Time::deltaTime();
    // Capped at 1, so the last step's offset is exactly 0 even when a long frame overshoots the
    // duration.
    const float progress = std::fmin(_elapsed / DURATION_SECONDS, 1.0f);
    // Fades out, so it ends at rest.
    const float wave = std::sin(progress * CYCLES * 2.0f * std::numbers::pi_v<float>);
    // At progress 1/12 the wave peaks at 1 and the offset is 16 * 11/12, about 14.7.
    MoveTo(AMPLITUDE * (1.0f - progress) * wave);
}

void AttentionShake::OnDisable() {
    if (IsPlaying()) {
        _elapsed = DURATION_SECONDS;
        MoveTo(0.0f);
    }
}

void AttentionShake::MoveTo(float offset) {
    auto* rect = engine::ui::RectTransform::Find(&node());
    if (rect && _hasRestPosition) {
        rect->anchoredPosition = _restPosition + glm::vec2(offset, 0.0f);
    }
}

}  // namespace ktplox
