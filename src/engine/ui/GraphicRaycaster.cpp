#include "engine/ui/GraphicRaycaster.h"

#include <algorithm>

#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {
namespace {

bool InsideMasks(const Node& node, glm::vec2 point) {
    for (const Node* up = &node; up; up = up->parent()) {
        auto* mask = up->GetComponent<Mask>();
        auto* area = RectTransform::Find(up);
        if (mask && mask->enabled() && area && !area->ContainsScreenPoint(point)) {
            return false;
        }
    }
    return true;
}

void CollectHit(Node& node, glm::vec2 point, std::vector<Graphic*>& hits) {
    for (auto* graphic : node.GetComponents<Graphic>()) {
        if (graphic->enabled() && graphic->raycastTarget && RectTransform::Of(node).ContainsScreenPoint(point) &&
            InsideMasks(node, point) && CanvasGroup::AllowsRaycasts(node)) {
            hits.push_back(graphic);
            return;
        }
    }
}

}  // namespace

std::vector<Graphic*> GraphicRaycaster::RaycastAll(glm::vec2 screenPoint) {
    std::vector<Graphic*> hits;
    for (Canvas* canvas : Canvas::SortedCanvases()) {
        canvas->ForEachDrawnNode([&](Node& node) { CollectHit(node, screenPoint, hits); });
    }
    std::reverse(hits.begin(), hits.end());
    return hits;
}

}  // namespace engine::ui
