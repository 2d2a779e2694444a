/*
 * Counts a wait down by frame times and asks for a redraw on the way.
 */
#include "app/account/VerifyCodeCountdown.h"

#include <cmath>

namespace ktplox {

int VerifyCodeCountdown::Seconds() const { return static_cast<int>(std::nearbyint(_waitSeconds)); }

void VerifyCodeCountdown::Step(float deltaTime, const std::function<void()>& refresh) {
    if (_waitSeconds <= 0.0f) {
        return;
    }
    // Runs before the subtraction, so the first frame shows the full 60.
    refresh();
    const bool wasCounting = IsCounting();
    _waitSeconds -= deltaTime;
    if (wasCounting && !IsCounting()) {
        refresh();
    }
}

}  // namespace ktplox
