/*
 * On a large aspect ratio screen, replaces the node's scale and size delta once at start; other
 * screens keep the values they have.
 */
#include "app/widgets/AutoAdjustUIElement.h"

#include "app/foundation/AppInstance.h"
#include "app/widgets/UINodeUtils.h"
#include "engine/ui/RectTransform.h"

namespace ktplox {

void AutoAdjustUIElement::Start() {
    if (!AppInstance::IsLargeScreenAspectRatio()) {
        return;
    }
    if (!UINodeUtils::Approximately(scale, 1.0f)) {
        node().transform().SetLocalScale({scale, scale, scale});
    }
    if (width > 0 || height > 0) {
        glm::vec2& size = engine::ui::RectTransform::Of(node()).sizeDelta;
        // Each axis is chosen alone: width 300 with height 0 turns (200, 80) into (300, 80).
        size = {width > 0 ? width : size.x, height > 0 ? height : size.y};
    }
}

}  // namespace ktplox
