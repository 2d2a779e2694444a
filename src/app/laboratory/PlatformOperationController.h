#pragma once

#include <glm/vec2.hpp>

#include "engine/core/Node.h"
#include "engine/core/Ref.h"

namespace ktplox {

// The stage-position indicator: an arrow on a horizontal and one on a
// vertical track, placed for a stage position normalised to [-1, 1].
class PlatformOperationController : public engine::Component {
public:
    // The tracks' margins: x of the horizontal track, y of the vertical one.
    static inline const glm::vec2 START_OFFSET{8.0f, 5.0f};

    // The "Arrow" children of "Horizontal" and "Vertical", found at start.
    engine::Ref<engine::Node> horizontalArrow;
    engine::Ref<engine::Node> verticalArrow;

    // -1 puts the horizontal arrow at the left end and the vertical one at
    // the bottom, 1 at the right end and the top.
    void MoveEyepiece(float offset_x, float offset_y);
    void ResetEyepiece() { MoveEyepiece(0.0f, 0.0f); }

protected:
    void Start() override;

private:
    float _horizontalWidth = 0;
    float _verticalHeight = 0;
};

}  // namespace ktplox
