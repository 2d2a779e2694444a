/*
 * Builds the hit list from back to front and reverses it at the end. Canvases are split by render
 * mode: the world space ones are walked first, farthest to nearest, each with the screen point
 * projected onto its plane, then the screen space ones with the point as given. The same test per
 * node serves both kinds, since by then the point is in the space its rects and masks are checked
 * in.
 */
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

// The walk starts at the node itself, so a mask also limits graphics on its own node. A disabled
// mask, or one without a rect transform, lets the point through.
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
            // The graphics of one node share its rect, so the first that qualifies stands for the
            // node.
            return;
        }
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
    // The sort is stable so that canvases at equal distance keep their incoming order, and the
    // later one still ends up on top after the final reversal.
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
    const Canvas& root = canvas.rootCanvas();
    const scene3d::Camera* camera = root.eventCamera();
    if (!camera || camera->targetTexture()) {
        return std::nullopt;
    }
    Rect viewport = camera->pixelRect();
    if (screenPoint.x < viewport.x || screenPoint.y < viewport.y || screenPoint.x > viewport.x + viewport.width ||
        screenPoint.y > viewport.y + viewport.height) {
        return std::nullopt;
    }
    scene3d::Ray ray = camera->ScreenPointToRay(screenPoint);
    const Transform& transform = root.node().transform();
    glm::vec3 normal = transform.forward();
    float facing = glm::dot(ray.direction, normal);
    // A ray almost parallel to the plane has no usable crossing, and the division below would blow
    // up.
    if (std::abs(facing) < 1e-6f) {
        return std::nullopt;
    }
    // The sign of facing cancels out, so a canvas can be met from either side. A negative result
    // means the plane lies behind the ray's origin.
    float along = glm::dot(transform.position() - ray.origin, normal) / facing;
    if (along < 0.0f) {
        return std::nullopt;
    }
    if (distance) {
        *distance = along;
    }
    const RectTransform* rectTransform = RectTransform::Find(&root.node());
    if (!rectTransform) {
        return std::nullopt;
    }
    glm::vec3 local = transform.InverseTransformPoint(ray.GetPoint(along));
    Rect area = rectTransform->rect();
    // Measures from the rect's corner instead of the transform's origin: with area.x at -50, a
    // local x of 20 becomes 70. The point may lie outside the canvas rect.
    return glm::vec2(local.x - area.x, local.y - area.y);
}

std::vector<Graphic*> GraphicRaycaster::RaycastAll(glm::vec2 screenPoint) {
    std::vector<Canvas*> screenCanvases;
    std::vector<Canvas*> worldCanvases;
    for (Canvas* canvas : Canvas::SortedCanvases()) {
        bool world = canvas->rootCanvas().renderMode == Canvas::RenderMode::WorldSpace;
        (world ? worldCanvases : screenCanvases).push_back(canvas);
    }
    std::vector<Graphic*> hits;
    for (const auto& [canvas, planePoint] : WorldCanvasesUnder(worldCanvases, screenPoint)) {
        canvas->ForEachDrawnNode([&, point = planePoint](Node& node) { CollectHit(node, point, hits); });
    }
    for (Canvas* canvas : screenCanvases) {
        canvas->ForEachDrawnNode([&](Node& node) { CollectHit(node, screenPoint, hits); });
    }
    std::reverse(hits.begin(), hits.end());
    return hits;
}

}  // namespace engine::ui
