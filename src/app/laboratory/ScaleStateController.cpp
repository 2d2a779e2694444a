#include "app/laboratory/ScaleStateController.h"

#include "engine/ui/Image.h"

namespace ktplox {

void ScaleStateController::OnEnable() {
    if (!_selectedTag) {
        _selectedTag = node().Find("SelectedTag");
    }
}

void ScaleStateController::SetScaleSelecte(bool select) {
    auto* image = node().GetComponent<engine::ui::Image>();
    if (!image) {
        return;
    }
    if (engine::Node* mark = _selectedTag.Get()) {
        mark->SetActive(select);
    }
    image->sprite = select ? selectSprite : unselectSprite;
}

}  // namespace ktplox
