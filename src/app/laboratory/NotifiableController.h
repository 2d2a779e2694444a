#pragma once

#include <memory>

#include "app/laboratory/OperatableGroupController.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/media/Sprite.h"
#include "engine/ui/Image.h"

namespace ktplox {

// Flashes its node's image with a hint picture for a second whenever its
// group's name button is tapped; another tap starts the second again.
class NotifiableController : public engine::Component {
public:
    static constexpr float NOTIFY_SECONDS = 1.0f;

    std::shared_ptr<engine::Sprite> notifyImage;
    // Set in the scene.
    engine::Ref<OperatableGroupController> operatableGroupController;

protected:
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void OnGroupNameClick();
    engine::Routine Notify();
    void ShowSprite(const std::shared_ptr<engine::Sprite>& sprite);

    engine::Ref<engine::ui::Image> _targetImage;
    std::shared_ptr<engine::Sprite> _normalImage;
    engine::RoutineHandle notifyRoutine;
    engine::Ref<engine::ui::Button> _subscribedNameButton;
    engine::ui::UIEvent<>::Subscription _nameButtonSubscription = 0;
};

}  // namespace ktplox
