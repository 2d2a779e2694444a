#pragma once

#include "engine/core/Node.h"

namespace ktplox {

// Gives a UI element another scale or size on tall screens (a safe area
// taller than 17:9), once, when its node starts.
class AutoAdjustUIElement : public engine::Component {
public:
    float scale = 1;
    // Each replaces the size delta's value when above 0.
    float width = 0;
    float height = 0;

protected:
    void Start() override;
};

}  // namespace ktplox
