#pragma once

namespace ktplox {

// The focus and light dials' shared travel.
class KnobOperationController {
public:
    // Full travel of a dial in degrees.
    static constexpr int MAX_ANGLE = 315;
};

}  // namespace ktplox
