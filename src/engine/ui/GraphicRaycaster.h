#pragma once

#include <optional>
#include <vector>

#include <glm/vec2.hpp>

namespace engine::ui {

class Canvas;
class Graphic;

// Finds the raycast targets under a screen point in the loaded scenes:
// enabled graphics with raycastTarget on active nodes under a canvas, whose
// rect holds the point, inside every mask above them, in groups that take
// raycasts. The topmost comes first: canvases in the reverse of
// Canvas::SortedCanvases, and within a canvas what is drawn later (later in
// pre-order). World space canvases lie under the screen space ones; the
// screen point becomes a ray of the canvas's event camera (inside that
// camera's viewport), met where it crosses the canvas's plane, nearer
// canvases first.
class GraphicRaycaster {
public:
    static std::vector<Graphic*> RaycastAll(glm::vec2 screenPoint);

    // Where the ray through a screen point meets a world space canvas (the
    // plane of its root canvas), as a
    // point of its plane (Canvas::pixelRect); empty when it misses the plane.
    // The distance along the ray goes to distance when given.
    static std::optional<glm::vec2> CanvasPlanePoint(const Canvas& canvas, glm::vec2 screenPoint,
                                                     float* distance = nullptr);
};

}  // namespace engine::ui
