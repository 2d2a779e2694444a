#pragma once

#include "engine/core/Node.h"

namespace ktplox {

// The start-up room's hint: shown each time the room starts until the user
// has once tapped the microscope.
class StartupGuideController : public engine::Component {
public:
    static constexpr const char* IS_STARTUP_GUIDE_SHOW = "IsStartupGuideShow";

    // Takes effect from the next visit; a hint that shows stays.
    static void MarkStartupGuideComplete();

protected:
    void Start() override;
};

}  // namespace ktplox
