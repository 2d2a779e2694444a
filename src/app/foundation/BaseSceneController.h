#pragma once

#include "engine/core/Event.h"
#include "engine/core/Node.h"

namespace ktplox {

// One per scene: tells the analytics heartbeat whether the app is in the
// background and how long it stayed there.
class BaseSceneController : public engine::Component {
protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    // Resuming from a pause and losing focus change nothing here.
    void OnApplicationPause(bool paused);
    void OnApplicationFocus(bool focused);

    bool _inBackground = false;
    engine::Event<bool>::Subscription _pauseSubscription = 0;
    engine::Event<bool>::Subscription _focusSubscription = 0;
};

}  // namespace ktplox
