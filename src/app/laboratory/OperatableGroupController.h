#pragma once

#include <memory>

#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/media/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

namespace ktplox {

// A group of panel controls: its name button, whose tap flashes the
// controls' hints, and the halo that lights while one of them is pressed.
class OperatableGroupController : public engine::Component {
public:
    std::shared_ptr<engine::Sprite> normalHaloImage;
    std::shared_ptr<engine::Sprite> pressedHaloImage;
    engine::Ref<engine::ui::Button> nameButton;

    void UpdateState(bool pressed);

protected:
    void Start() override;

private:
    engine::Ref<engine::ui::Image> _halo;
};

}  // namespace ktplox
