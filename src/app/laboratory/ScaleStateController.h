#pragma once

#include <memory>

#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/media/Sprite.h"

namespace ktplox {

// The selected or normal look of a magnification button: its picture and
// its "SelectedTag" mark.
class ScaleStateController : public engine::Component {
public:
    std::shared_ptr<engine::Sprite> unselectSprite;
    std::shared_ptr<engine::Sprite> selectSprite;

    void SetScaleSelecte(bool select);

protected:
    void OnEnable() override;

private:
    engine::Ref<engine::Node> _selectedTag;
};

}  // namespace ktplox
