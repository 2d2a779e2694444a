#pragma once

#include <memory>

#include "engine/core/Node.h"
#include "engine/media/Sprite.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Image.h"
#include "engine/ui/UIEvent.h"

namespace ktplox {

// A button drawn as one of three pictures: normal, pressed and disabled.
// While not interactable it ignores the pointer altogether.
class ImageButton : public engine::Component,
                    public engine::ui::IPointerClickHandler,
                    public engine::ui::IPointerDownHandler,
                    public engine::ui::IPointerUpHandler {
public:
    // Shows the pictures; the node's own image when unset at start.
    engine::Ref<engine::ui::Image> targetGraphic;
    std::shared_ptr<engine::Sprite> normalStateImage;
    std::shared_ptr<engine::Sprite> pressedStateImage;
    std::shared_ptr<engine::Sprite> disabledStateImage;
    engine::ui::UIEvent<> onClick;

    bool Interactable() const { return _interactable; }
    // Shows the normal or the disabled picture at once, also mid-press.
    void SetInteractable(bool interactable);
    // Nothing without a picture or a target: the current look stays.
    void UpdateTargetGraphic(const std::shared_ptr<engine::Sprite>& picture);

    void OnPointerClick(engine::ui::PointerEventData& data) override;
    void OnPointerDown(engine::ui::PointerEventData& data) override;
    void OnPointerUp(engine::ui::PointerEventData& data) override;

protected:
    void Start() override;

private:
    const std::shared_ptr<engine::Sprite>& RestingImage() const;

    bool _interactable = true;
};

}  // namespace ktplox
