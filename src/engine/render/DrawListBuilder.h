#pragma once

#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/Node.h"
#include "engine/core/Rect.h"
#include "engine/render/DrawList.h"

namespace engine::ui {
class Canvas;
class Graphic;
class Image;
class RectTransform;
}  // namespace engine::ui

namespace engine::render {

// Turns the canvases of the loaded scenes into drawing commands for a frame
// of the screen's size: the canvases that sort apart in the order
// Canvas::SortedCanvases gives (but those of world space canvases, which the
// cameras draw; a screen space camera canvas over its camera's viewport),
// each with its nodes in tree order (parents below children). Inactive
// nodes, disabled components
// and fully transparent graphics add nothing. Rects are placed top-down
// from their parents' (what RectTransform::ScreenRect gives, without walking
// up the tree for every node). Main thread.
class DrawListBuilder {
public:
    void Build(DrawList& list);
    // The commands of one world space canvas's tree, for a picture of its
    // plane (Canvas::pixelRect) that is height pixels high.
    void BuildCanvas(ui::Canvas& canvas, float height, DrawList& list);

private:
    // Where a node's rect lies on the screen: its own rect (pivot at the
    // origin), the screen point of its pivot and the pixels per unit there.
    struct Placement {
        Rect rect;
        glm::vec2 origin{0.0f, 0.0f};
        glm::vec2 pixelsPerUnit{1.0f, 1.0f};
        // Some enabled canvas group on the node or above it.
        bool grouped = false;
    };

    static Placement PlacementOf(const Node& node);
    static Placement Child(const Placement& parent, const Node& child);

    void BuildFrom(const std::vector<ui::Canvas*>& canvases, float height, DrawList& list);
    void Visit(Node& node, const Placement& placement, bool canvasRoot, DrawList& out);
    void AddGraphic(const ui::Graphic& graphic, const Placement& placement, DrawList& out) const;
    ImageDraw MakeImage(const ui::Image& image, const Placement& placement, ui::Color color) const;
    PixelBox ToFrame(const Placement& placement) const;

    float _frameHeight = 0;
};

}  // namespace engine::render
