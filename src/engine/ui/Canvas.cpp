/*
 * Splits the node tree among canvases and answers for their size, scale and camera. SortedCanvases
 * lists the canvases that sort apart, and ForEachDrawnNode walks the nodes belonging to one of
 * them, leaving out nested canvases that are in that list themselves. Scale, pixel area and event
 * camera come from the topmost canvas, which also runs the layout for the nodes below it.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>

#include "engine/core/ChangeCounter.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {
namespace {

void CollectSortedApart(Node& node, std::vector<Canvas*>& canvases) {
    if (!node.activeInHierarchy()) {
        return;
    }
    if (auto* canvas = node.GetComponent<Canvas>()) {
        // A disabled canvas hides its whole subtree, nested canvases included; an enabled one is
        // still searched below, as others may sort apart there.
        if (!canvas->enabled()) {
            return;
        }
        if (canvas->sortsApart()) {
            canvases.push_back(canvas);
        }
    }
    for (std::size_t i = 0; i < node.childCount(); ++i) {
        CollectSortedApart(*node.GetChild(i), canvases);
    }
}

void VisitDrawn(Node& node, const std::function<void(Node&)>& visit) {
    if (!node.activeInHierarchy()) {
        return;
    }
    visit(node);
    for (std::size_t i = 0; i < node.childCount(); ++i) {
        Node& child = *node.GetChild(i);
        auto* canvas = child.GetComponent<Canvas>();
        // A nested canvas that sorts apart has its own entry in SortedCanvases, so entering it
        // here would visit its nodes twice.
        if (!canvas || (canvas->enabled() && !canvas->sortsApart())) {
            VisitDrawn(child, visit);
        }
    }
}

}  // namespace

void Canvas::ForEachDrawnNode(const std::function<void(Node&)>& visit) { VisitDrawn(node(), visit); }

std::vector<Canvas*> Canvas::SortedCanvases() {
    std::vector<Canvas*> canvases;
    for (Scene* scene : SceneManager::LoadedScenes()) {
        for (std::size_t i = 0; i < scene->rootCount(); ++i) {
            CollectSortedApart(*scene->GetRoot(i), canvases);
        }
    }
    // Stable, so equal orders keep scene and tree order: canvases found with orders 1, 0, 1 come
    // out as the second, first, third.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return canvases;
}

void Canvas::Awake() { RectTransform::Of(node()); }

void Canvas::LateUpdate() {
    if (isRootCanvas()) {
        _layout.RebuildUnlessSettled(RectTransform::Of(node()));
    }
}

bool Canvas::isRootCanvas() const { return !(node().parent() && node().parent()->GetComponentInParent<Canvas>(true)); }

// Goes on to the top of the tree instead of stopping at the nearest canvas; with none above, the
// canvas is its own root.
const Canvas& Canvas::rootCanvas() const {
    const Canvas* root = this;
    for (const Node* up = node().parent(); up; up = up->parent()) {
        if (const auto* canvas = up->GetComponent<Canvas>()) {
            root = canvas;
        }
    }
    return *root;
}

float Canvas::scaleFactor() const { return rootCanvas()._scaleFactor; }

Rect Canvas::pixelRect() const {
    const Canvas& root = rootCanvas();
    if (root.renderMode == RenderMode::WorldSpace) {
        const RectTransform* area = RectTransform::Find(&root.node());
        // Negative sizes count as 0, so (400, -20) gives 400 x 0.
        glm::vec2 size = area ? glm::max(area->sizeDelta, glm::vec2(0.0f)) : glm::vec2(0.0f);
        return {0.0f, 0.0f, size.x, size.y};
    }
    const scene3d::Camera* camera = root.worldCamera.Get();
    // Without a camera, or with one that draws into a texture, the area is the whole screen.
    if (root.renderMode == RenderMode::ScreenSpaceCamera && camera && !camera->targetTexture()) {
        return camera->pixelRect();
    }
    return {0.0f, 0.0f, static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
}

scene3d::Camera* Canvas::eventCamera() const {
    scene3d::Camera* camera = rootCanvas().worldCamera.Get();
    return camera ? camera : scene3d::Camera::main();
}

void Canvas::SetScaleFactor(float value) {
    // Zero, negative and NaN values are ignored, and an unchanged value does not bump the counter.
    if (value > 0.0f && value != _scaleFactor) {
        _scaleFactor = value;
        ChangeCounter::Bump();
    }
}

}  // namespace engine::ui
