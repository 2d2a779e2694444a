#pragma once

#include <memory>

#include "engine/core/Node.h"
#include "engine/media/Sprite.h"

namespace ktplox {

// The two-state picture of an operable part on the 3-D microscope, drawn
// by the sprite renderer on its node.
class OperatablePartBox : public engine::Component {
public:
    // The renderer's own sprite unless set before the component wakes.
    std::shared_ptr<engine::Sprite> normalSprite;
    std::shared_ptr<engine::Sprite> selectedSprite;

    void UpdateSpriteState(bool selected);

protected:
    void Awake() override;
    void Start() override;
};

}  // namespace ktplox
