#pragma once

#include <vector>

#include <glm/vec2.hpp>

namespace engine::ui {

class Graphic;

// Finds the raycast targets under a screen point in the loaded scenes:
// enabled graphics with raycastTarget on active nodes under a canvas, whose
// rect holds the point, inside every mask above them, in groups that take
// raycasts. The topmost comes first: a canvas with a higher sorting order
// is on top, and within a canvas what is drawn later (later in pre-order).
class GraphicRaycaster {
public:
    static std::vector<Graphic*> RaycastAll(glm::vec2 screenPoint);
};

}  // namespace engine::ui
