/*
 * Computes where a UI rect lies, in its parent's space and on screen, from its anchors, pivot,
 * position and size delta. Nothing is cached: sizes and screen points are worked out by walking up
 * the parents on each call, until a root canvas or a node whose direct parent has no rect ends the
 * walk. The screen corners, bounds and hit test are built on that walk, and so is the code that
 * holds a rect in place while its node changes parent.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>
#include <glm/vec3.hpp>

#include "engine/core/StructureCounter.h"
#include "engine/ui/Canvas.h"

namespace engine::ui {
namespace {

// A world space canvas is measured in its own units.
float CanvasUnitsToPixels(const Canvas& canvas) {
    return canvas.renderMode == Canvas::RenderMode::WorldSpace ? 1.0f : canvas.scaleFactor();
}

}  // namespace

RectTransform& RectTransform::Of(Node& node) {
    if (RectTransform* existing = Find(&node)) {
        return *existing;
    }
    // The node joins the UI tree it is in.
    StructureCounter::Bump();
    return node.GetOrAddExtension<RectTransform>();
}

RectTransform* RectTransform::Find(const Node* node) { return node ? node->GetExtension<RectTransform>() : nullptr; }

glm::vec2 RectTransform::offsetMin() const { return anchoredPosition - sizeDelta * pivot; }

glm::vec2 RectTransform::offsetMax() const { return anchoredPosition + sizeDelta * (glm::vec2(1.0f) - pivot); }

// Moves only the lower-left corner; the upper-right offset stays. With pivot 0.5, size delta 100
// and position 0 the offsets are -50 and 50. Setting the lower one to -30 is a change of 20, so
// the size delta becomes 80 and the position 10, which leaves the upper one at 10 + 40 = 50.
void RectTransform::SetOffsetMin(glm::vec2 value) {
    glm::vec2 change = value - offsetMin();
    sizeDelta -= change;
    anchoredPosition += change * (glm::vec2(1.0f) - pivot);
}

void RectTransform::SetOffsetMax(glm::vec2 value) {
    glm::vec2 change = value - offsetMax();
    sizeDelta += change;
    anchoredPosition += change * pivot;
}

void RectTransform::StretchToParent() {
    anchorMin = {0.0f, 0.0f};
    anchorMax = {1.0f, 1.0f};
    SetOffsetMin({0.0f, 0.0f});
    SetOffsetMax({0.0f, 0.0f});
}

bool RectTransform::IsRootCanvas() const {
    const Node& self = node();
    // The search starts at the parent, so the node's own canvas does not count as an ancestor.
    return self.GetComponent<Canvas>() && !(self.parent() && self.parent()->GetComponentInParent<Canvas>(true));
}

RectTransform* RectTransform::Parent() const { return Find(node().parent()); }

glm::vec2 RectTransform::ParentSize() const {
    const RectTransform* parent = Parent();
    return parent ? parent->size() : glm::vec2(0.0f);
}

glm::vec2 RectTransform::size() const {
    if (IsRootCanvas()) {
        const Canvas& canvas = *node().GetComponent<Canvas>();
        Rect area = canvas.pixelRect();
        // An area 1920 pixels wide at scale factor 2 is 960 units wide.
        return glm::vec2(area.width, area.height) / CanvasUnitsToPixels(canvas);
    }
    return SizeIn(ParentSize());
}

glm::vec2 RectTransform::SizeIn(glm::vec2 parentSize) const {
    // Offsets larger than the parent would turn the size negative: a stretched rect with size
    // delta -20 is 180 wide in a parent of 200, and 0 rather than -10 in a parent of 10.
    return glm::max(parentSize * (anchorMax - anchorMin) + sizeDelta, glm::vec2(0.0f));
}

Rect RectTransform::rect() const {
    glm::vec2 extent = size();
    glm::vec2 min = -pivot * extent;
    return {min.x, min.y, extent.x, extent.y};
}

glm::vec2 RectTransform::PivotInParent() const {
    const RectTransform* parent = Parent();
    if (!parent || IsRootCanvas()) {
        return anchoredPosition;
    }
    return PivotIn(parent->rect());
}

glm::vec2 RectTransform::PivotIn(const Rect& area) const {
    glm::vec2 origin{area.x, area.y};
    glm::vec2 extent{area.width, area.height};
    glm::vec2 low = origin + extent * anchorMin;
    glm::vec2 high = origin + extent * anchorMax;
    // The pivot fraction is applied between the two anchors. In an area from -100 to 100, anchors
    // 0.25 and 0.75 lie at -50 and 50, so pivot 0.5 starts from 0 before the anchored position is
    // added.
    return low + (high - low) * pivot + anchoredPosition;
}

glm::vec2 RectTransform::ToScreen(glm::vec2 point) const {
    const RectTransform* parent = Parent();
    if (IsRootCanvas() || !parent) {
        // The top of the UI tree: its lower-left corner is its canvas area's origin.
        Rect area = rect();
        if (!IsRootCanvas()) {
            return point - glm::vec2(area.x, area.y);
        }
        const Canvas& canvas = *node().GetComponent<Canvas>();
        Rect pixels = canvas.pixelRect();
        return glm::vec2(pixels.x, pixels.y) + (point - glm::vec2(area.x, area.y)) * CanvasUnitsToPixels(canvas);
    }
    const Transform& placement = node().transform();
    // The pivot is the origin of this space, so scaling and turning happen about it. The scale
    // comes first, along the rect's own axes, and dropping z afterwards gives the straight-on
    // view.
    glm::vec3 turned = placement.localRotation() * (glm::vec3(point, 0.0f) * placement.localScale());
    return parent->ToScreen(PivotInParent() + glm::vec2(turned));
}

RectTransform::ScreenMapping RectTransform::ToScreenMapping() const {
    glm::vec2 origin = ToScreen({0.0f, 0.0f});
    // The mapping is linear plus an offset, so the images of the two unit vectors, less the
    // origin's, are the matrix columns.
    return {glm::mat2(ToScreen({1.0f, 0.0f}) - origin, ToScreen({0.0f, 1.0f}) - origin), origin};
}

// Call this before the parent changes and the returned function afterwards. That function holds a
// pointer to this rect, so the rect must still exist then. The result is empty when there is
// nothing to keep, and must be tested before it is called.
std::function<void()> RectTransform::KeepPlacement() {
    const RectTransform* parent = Parent();
    if (!parent || IsRootCanvas()) {
        return {};
    }
    ScreenMapping from = parent->ToScreenMapping();
    glm::vec2 pivotOnScreen = from.linear * PivotInParent() + from.origin;
    glm::vec2 extent = size();
    glm::vec2 widthOnScreen = from.linear * glm::vec2(extent.x, 0.0f);
    glm::vec2 heightOnScreen = from.linear * glm::vec2(0.0f, extent.y);
    return [this, pivotOnScreen, widthOnScreen, heightOnScreen] {
        const RectTransform* newParent = Parent();
        if (!newParent || IsRootCanvas()) {
            return;
        }
        ScreenMapping to = newParent->ToScreenMapping();
        if (glm::determinant(to.linear) == 0.0f) {
            return;  // a parent squashed flat has no place on screen to keep
        }
        glm::mat2 toParent = glm::inverse(to.linear);
        // Lengths are taken back through the new parent's mapping. A width of 100 under a parent
        // shown at scale 2 covers 200 pixels, and becomes 200 under a parent at scale 1.
        glm::vec2 wanted{glm::length(toParent * widthOnScreen), glm::length(toParent * heightOnScreen)};
        // SizeIn solved for the size delta.
        sizeDelta = wanted - newParent->size() * (anchorMax - anchorMin);
        // PivotInParent already contains the anchored position, so adding the remaining distance
        // is enough.
        anchoredPosition += toParent * (pivotOnScreen - to.origin) - PivotInParent();
    };
}

std::array<glm::vec2, 4> RectTransform::ScreenCorners() const {
    Rect area = rect();
    float left = area.x;
    float bottom = area.y;
    float right = area.x + area.width;
    float top = area.y + area.height;
    return {ToScreen({left, bottom}), ToScreen({left, top}), ToScreen({right, top}), ToScreen({right, bottom})};
}

Rect RectTransform::ScreenRect() const {
    auto corners = ScreenCorners();
    glm::vec2 low = corners[0];
    glm::vec2 high = corners[0];
    for (glm::vec2 corner : corners) {
        low = glm::min(low, corner);
        high = glm::max(high, corner);
    }
    return {low.x, low.y, high.x - low.x, high.y - low.y};
}

bool RectTransform::ContainsScreenPoint(glm::vec2 point) const {
    Rect area = ScreenRect();
    bool inBounds = point.x >= area.x && point.y >= area.y && point.x <= area.x + area.width &&
                    point.y <= area.y + area.height;
    // More than a shortcut: in a rect squashed to a line or a point, the side test below also
    // accepts points beyond its ends.
    if (!inBounds) {
        return false;
    }
    // The corners make a parallelogram, turned either way round (a mirroring
    // scale reverses it): the point is inside when it is on the same side of
    // every edge.
    auto corners = ScreenCorners();
    bool anyLeft = false;
    bool anyRight = false;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        glm::vec2 edge = corners[(i + 1) % corners.size()] - corners[i];
        glm::vec2 toPoint = point - corners[i];
        // The sign tells which side of the edge the point is on. A point exactly on the edge gives
        // 0 and sets neither flag, which keeps edges inside.
        float side = edge.x * toPoint.y - edge.y * toPoint.x;
        anyLeft = anyLeft || side > 0.0f;
        anyRight = anyRight || side < 0.0f;
    }
    return !(anyLeft && anyRight);
}

}  // namespace engine::ui
