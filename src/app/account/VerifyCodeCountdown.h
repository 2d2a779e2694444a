#pragma once

#include <functional>

namespace ktplox {

// The wait before another SMS code may be requested, stepped by the page's
// frames. Counting while at least one second is left.
class VerifyCodeCountdown {
public:
    static constexpr float WAIT_SECONDS = 60.0f;

    void Start() { _waitSeconds = WAIT_SECONDS; }
    void Stop() { _waitSeconds = 0.0f; }
    bool IsCounting() const { return _waitSeconds >= 1.0f; }
    // The seconds left rounded to the nearest whole number, halves to even.
    int Seconds() const;
    float WaitSeconds() const { return _waitSeconds; }

    // While time is left: refresh, then count the frame down. A frame that
    // ends the count refreshes once more, so a long frame cannot leave the
    // last number on screen.
    void Step(float deltaTime, const std::function<void()>& refresh);

private:
    float _waitSeconds = 0.0f;
};

}  // namespace ktplox
