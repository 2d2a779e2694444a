/*
 * Walks the children in order, adding up the heights of invisible entries and lifting each visible
 * one by the sum so far. With heights 100, 80 (hidden) and 100, the third child rises by 80 and
 * the list becomes 80 shorter. Positions change relative to their current values, so one run per
 * layout is enough.
 */
#include "app/widgets/PlatformSpecLayoutController.h"

#include "app/widgets/PlatformObjectController.h"
#include "engine/ui/RectTransform.h"

namespace ktplox {

using engine::ui::RectTransform;

void PlatformSpecLayoutController::Start() { UpdateSpecLayout(); }

void PlatformSpecLayoutController::UpdateSpecLayout() {
    float hidden = 0;
    for (std::size_t i = 0; i < node().childCount(); ++i) {
        engine::Node* child = node().GetChild(i);
        RectTransform* rect = RectTransform::Find(child);
        if (!rect) {
            continue;
        }
        const auto* platform = child->GetComponent<PlatformObjectController>();
        if (platform && platform->Invisible()) {
            hidden += rect->sizeDelta.y;
        } else {
            rect->anchoredPosition.y += hidden;
        }
    }
    if (hidden > 0) {
        RectTransform::Of(node()).sizeDelta.y -= hidden;
    }
}

}  // namespace ktplox
