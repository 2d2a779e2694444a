#pragma once

#include "engine/core/Node.h"

namespace ktplox {

enum class AvalaiblePlatform { Android = 0, IOS = 1 };

// Marks a node as meant for one platform. This app runs on Android only,
// so a node marked for iOS is hidden whenever it starts or is enabled.
class PlatformObjectController : public engine::Component {
public:
    AvalaiblePlatform targetPlatform = AvalaiblePlatform::Android;

    bool Invisible() const { return targetPlatform == AvalaiblePlatform::IOS; }
    void UpdateState();

protected:
    void OnEnable() override;
    void Start() override;
};

}  // namespace ktplox
