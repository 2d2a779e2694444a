#pragma once

#include "engine/ui/LayoutGroup.h"

namespace engine::ui {

// Lines its children up along one axis (the main axis), first child at the
// left or top after the padding, spacing between them. Along the main axis,
// space beyond the children's preferred sizes goes to the flexible ones; with
// none flexible, the row sits where the alignment says. Across it, each child
// gets the inner size (clamped to its min and, unless flexible, its
// preferred size), placed by the alignment. Where the group does not control
// a child's size it keeps its size delta, and force-expand makes every child
// flexible (at least 1).
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0.0f;
    bool childControlWidth = true;
    bool childControlHeight = true;
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = true;
    // Lays the children out last first.
    bool reverseArrangement = false;

    bool UsesChildSizes(Axis axis) const override { return ControlsSize(axis); }
    void CalculateLayoutInput(Axis axis, std::span<const LayoutChild> children) override;
    void SetLayout(Axis axis, std::span<const LayoutChild> children) override;
    void RecordSettings(LayoutRecord& record) const override;

protected:
    explicit HorizontalOrVerticalLayoutGroup(Axis mainAxis) : _mainAxis(mainAxis) {}

private:
    bool ControlsSize(Axis axis) const { return axis == Axis::Horizontal ? childControlWidth : childControlHeight; }
    bool ForcesExpand(Axis axis) const {
        return axis == Axis::Horizontal ? childForceExpandWidth : childForceExpandHeight;
    }
    // The sizes the group works with for the child: its layout sizes when the
    // group controls them, else its size delta as a fixed size.
    LayoutSizes ChildSizes(const LayoutChild& child, Axis axis) const;
    void SetChildrenAcross(Axis axis, std::span<const LayoutChild> children) const;
    void SetChildrenAlong(Axis axis, std::span<const LayoutChild> children) const;
    // The child's own place and size (or its size delta when not controlled) in its cell.
    void PlaceInCell(const LayoutChild& child, Axis axis, float pos, float cellSize) const;

    Axis _mainAxis;
};

}  // namespace engine::ui
