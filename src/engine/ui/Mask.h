#pragma once

#include "engine/core/Node.h"

namespace engine::ui {

// Clips its node's descendants to its rect, for drawing and for pointer input.
class Mask : public Component {
public:
    bool showMaskGraphic = true;
};

}  // namespace engine::ui
