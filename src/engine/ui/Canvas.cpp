#include "engine/ui/Canvas.h"

#include <algorithm>

#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"

#include "engine/core/ChangeCounter.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {
namespace {

void CollectRootCanvases(Node& node, std::vector<Canvas*>& canvases) {
    if (!node.activeInHierarchy()) {
        return;
    }
    if (auto* canvas = node.GetComponent<Canvas>()) {
        // A disabled canvas draws nothing of its tree.
        if (canvas->enabled()) {
            canvases.push_back(canvas);
        }
        return;
    }
    for (std::size_t i = 0; i < node.childCount(); ++i) {
        CollectRootCanvases(*node.GetChild(i), canvases);
    }
}

}  // namespace

std::vector<Canvas*> Canvas::RootCanvasesInDrawOrder() {
    std::vector<Canvas*> canvases;
    for (Scene* scene : SceneManager::LoadedScenes()) {
        for (std::size_t i = 0; i < scene->rootCount(); ++i) {
            CollectRootCanvases(*scene->GetRoot(i), canvases);
        }
    }
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return canvases;
}

void Canvas::Awake() { RectTransform::Of(node()); }

void Canvas::LateUpdate() {
    if (isRootCanvas()) {
        LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform::Of(node()));
    }
}

bool Canvas::isRootCanvas() const { return !(node().parent() && node().parent()->GetComponentInParent<Canvas>(true)); }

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

void Canvas::SetScaleFactor(float value) {
    if (value > 0.0f && value != _scaleFactor) {
        _scaleFactor = value;
        ChangeCounter::Bump();
    }
}

}  // namespace engine::ui
