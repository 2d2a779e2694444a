#include "engine/ui/GraphicRaycaster.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

#include <glm/geometric.hpp>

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

// Pre-order, so later entries are drawn over earlier ones.
void CollectHits(Node& node, glm::vec2 point, std::vector<Graphic*>& hits) {
    if (!node.activeInHierarchy()) {
        return;
    }
    for (auto* graphic : node.GetComponents<Graphic>()) {
        if (graphic->enabled() && graphic->raycastTarget && RectTransform::Of(node).ContainsScreenPoint(point) &&
            InsideMasks(node, point) && CanvasGroup::AllowsRaycasts(node)) {
            hits.push_back(graphic);
            break;
        }
    }
    for (std::size_t i = 0; i < node.childCount(); ++i) {
        CollectHits(*node.GetChild(i), point, hits);
    }
}

// The world space canvases the point's ray meets, farthest first, each with
// the point on its plane.
std::vector<std::pair<Canvas*, glm::vec2>> WorldCanvasesUnder(const std::vector<Canvas*>& canvases,
                                                              glm::vec2 screenPoint) {
    std::vector<std::tuple<float, Canvas*, glm::vec2>> met;
    for (Canvas* canvas : canvases) {
        float distance = 0.0f;
        if (auto point = GraphicRaycaster::CanvasPlanePoint(*canvas, screenPoint, &distance)) {
            met.emplace_back(distance, canvas, *point);
        }
    }
    std::stable_sort(met.begin(), met.end(),
                     [](const auto& a, const auto& b) { return std::get<0>(a) > std::get<0>(b); });
    std::vector<std::pair<Canvas*, glm::vec2>> under;
    for (const auto& [distance, canvas, point] : met) {
        under.emplace_back(canvas, point);
    }
    return under;
}

}  // namespace

std::optional<glm::vec2> GraphicRaycaster::CanvasPlanePoint(const Canvas& canvas, glm::vec2 screenPoint,
                                                            float* distance) {
    const scene3d::Camera* camera = canvas.eventCamera();
    if (!camera || camera->targetTexture()) {
        return std::nullopt;
    }
    Rect viewport = camera->pixelRect();
    if (screenPoint.x < viewport.x || screenPoint.y < viewport.y || screenPoint.x > viewport.x + viewport.width ||
        screenPoint.y > viewport.y + viewport.height) {
        return std::nullopt;
    }
    scene3d::Ray ray = camera->ScreenPointToRay(screenPoint);
    const Transform& transform = canvas.node().transform();
    glm::vec3 normal = transform.forward();
    float facing = glm::dot(ray.direction, normal);
    if (std::abs(facing) < 1e-6f) {
        return std::nullopt;
    }
    float along = glm::dot(transform.position() - ray.origin, normal) / facing;
    if (along < 0.0f) {
        return std::nullopt;
    }
    if (distance) {
        *distance = along;
    }
    const RectTransform* rectTransform = RectTransform::Find(&canvas.node());
    if (!rectTransform) {
        return std::nullopt;
    }
    glm::vec3 local = transform.InverseTransformPoint(ray.GetPoint(along));
    Rect area = rectTransform->rect();
    return glm::vec2(local.x - area.x, local.y - area.y);
}

std::vector<Graphic*> GraphicRaycaster::RaycastAll(glm::vec2 screenPoint) {
    std::vector<Canvas*> canvases = Canvas::RootCanvasesInDrawOrder();
    std::vector<Canvas*> worldCanvases;
    std::erase_if(canvases, [&](Canvas* canvas) {
        bool world = canvas->renderMode == Canvas::RenderMode::WorldSpace;
        if (world) {
            worldCanvases.push_back(canvas);
        }
        return world;
    });
    std::vector<Graphic*> hits;
    for (const auto& [canvas, planePoint] : WorldCanvasesUnder(worldCanvases, screenPoint)) {
        CollectHits(canvas->node(), planePoint, hits);
    }
    for (Canvas* canvas : canvases) {
        CollectHits(canvas->node(), screenPoint, hits);
    }
    std::reverse(hits.begin(), hits.end());
    return hits;
}

}  // namespace engine::ui
