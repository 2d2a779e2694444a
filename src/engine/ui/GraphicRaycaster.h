#pragma once

#include <vector>

#include <glm/vec2.hpp>

namespace engine::ui {

class Graphic;

// Finds the raycast targets under a screen point in the loaded scenes:
// enabled graphics with raycastTarget on active nodes under a canvas, whose
// rect holds the point, inside every mask above them, in groups that take
// raycasts. The topmost comes first: canvases in the reverse of
// Canvas::SortedCanvases, and within a canvas what is drawn later (later in
// pre-order).
class GraphicRaycaster {
public:
    static std::vector<Graphic*> RaycastAll(glm::vec2 screenPoint);
};

}  // namespace engine::ui
