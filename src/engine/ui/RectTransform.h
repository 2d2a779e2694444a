#pragma once

#include <array>
#include <functional>

#include <glm/mat2x2.hpp>
#include <glm/vec2.hpp>

#include "engine/core/Node.h"
#include "engine/core/Rect.h"

namespace engine::ui {

// The UI layout of a node inside its parent's rect: the anchors (fractions
// of the parent rect, 0 = left/bottom, 1 = right/top), the pivot (fraction
// of this rect), the pivot's position relative to the anchors and the size
// relative to the anchors. A root canvas's rect is its area (Canvas::pixelRect:
// the screen or its camera's viewport) divided by the canvas's scale factor,
// whatever its own values; a world space canvas keeps its own size. "Screen"
// positions in a world space canvas's tree are points of its plane
// (Canvas::pixelRect). Below the root canvas each rect is scaled and rotated
// about its pivot by its transform's local scale and rotation (seen straight
// on: a tilt out of the screen's plane narrows the rect); the transform's
// local position is not used by UI layout.
class RectTransform final : public NodeExtension {
public:
    // The node's rect, added (centred, 100 x 100) when it has none.
    static RectTransform& Of(Node& node);
    // Null for a missing node or a node without a rect.
    static RectTransform* Find(const Node* node);

    glm::vec2 anchorMin{0.5f, 0.5f};
    glm::vec2 anchorMax{0.5f, 0.5f};
    glm::vec2 pivot{0.5f, 0.5f};
    glm::vec2 anchoredPosition{0.0f, 0.0f};
    glm::vec2 sizeDelta{100.0f, 100.0f};

    // The lower-left and upper-right corners relative to their anchors.
    glm::vec2 offsetMin() const;
    glm::vec2 offsetMax() const;
    void SetOffsetMin(glm::vec2 value);
    void SetOffsetMax(glm::vec2 value);

    // Stretches the rect over its parent: anchors (0, 0) to (1, 1), no offsets.
    void StretchToParent();

    // The rect in its own space, the pivot at the origin.
    Rect rect() const;
    glm::vec2 size() const;
    // Where the pivot sits in the parent's rect space.
    glm::vec2 PivotInParent() const;
    // What size() and PivotInParent() answer under a parent of that size or
    // rect, for code that walks a tree top-down and knows the parent's rect.
    glm::vec2 SizeIn(glm::vec2 parentSize) const;
    glm::vec2 PivotIn(const Rect& parentRect) const;
    // The rect's corners in screen pixels, origin at the bottom left, scales
    // and rotations included: bottom left, top left, top right, bottom right
    // (of the rect before it was turned).
    std::array<glm::vec2, 4> ScreenCorners() const;
    // The smallest upright rect in screen pixels around the corners.
    Rect ScreenRect() const;
    // Whether the point lies in the quad of the corners (edges included).
    bool ContainsScreenPoint(glm::vec2 point) const;

    // True when the node carries a canvas and no ancestor does.
    bool IsRootCanvas() const;

    // Keeps the rect on screen across SetParent(parent, true): the anchors,
    // pivot and own scale and rotation stay, the anchored position and size
    // delta follow the new parent. A rect that is the top of its UI tree
    // before or after the move keeps its values.
    std::function<void()> KeepPlacement() override;

private:
    // How a point of this rect's space maps to screen pixels: the linear
    // part and the image of the origin.
    struct ScreenMapping {
        glm::mat2 linear;
        glm::vec2 origin;
    };
    ScreenMapping ToScreenMapping() const;

    RectTransform* Parent() const;
    glm::vec2 ParentSize() const;
    // A point of this rect's space in screen pixels.
    glm::vec2 ToScreen(glm::vec2 point) const;
};

}  // namespace engine::ui
