/*
 * Sums the children's sizes along the main axis and takes the largest across it, then shares out
 * the group's real size by those totals. ChildSizes feeds both the calculation and the placement,
 * so they work from the same numbers. SetChildrenAlong reads the totals stored by
 * CalculateLayoutInput, which therefore has to run first for that axis and the same children.
 */
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"

#include <algorithm>
#include <cstddef>

#include "engine/ui/RectTransform.h"

namespace engine::ui {
namespace {

// Visits the children in arrangement order.
template <typename Visit>
void ForEachArranged(std::span<const LayoutChild> children, bool reverse, Visit visit) {
    for (std::size_t i = 0; i < children.size(); ++i) {
        visit(children[reverse ? children.size() - 1 - i : i]);
    }
}

}  // namespace

LayoutSizes HorizontalOrVerticalLayoutGroup::ChildSizes(const LayoutChild& child, Axis axis) const {
    LayoutSizes sizes = child.sizes;
    if (!ControlsSize(axis)) {
        float fixed = AlongAxis(child.rect->sizeDelta, axis);
        sizes = {fixed, fixed, 0.0f};
    }
    if (ForcesExpand(axis)) {
        // Only raises the weight: 0 becomes 1, while a child with flexible 3 keeps its larger
        // share.
        sizes.flexible = std::max(sizes.flexible, 1.0f);
    }
    return sizes;
}

void HorizontalOrVerticalLayoutGroup::CalculateLayoutInput(Axis axis, std::span<const LayoutChild> children) {
    float padding = PaddingTotal(axis);
    LayoutSizes total{padding, padding, 0.0f};
    bool across = axis != _mainAxis;
    for (const LayoutChild& child : children) {
        LayoutSizes sizes = ChildSizes(child, axis);
        if (across) {
            total.min = std::max(total.min, sizes.min + padding);
            total.preferred = std::max(total.preferred, sizes.preferred + padding);
            total.flexible = std::max(total.flexible, sizes.flexible);
        } else {
            total.min += sizes.min + spacing;
            total.preferred += sizes.preferred + spacing;
            total.flexible += sizes.flexible;
        }
    }
    // The loop added a spacing after every child, but the last has none: three children of 50 with
    // spacing 10 come to 180, less 10 is 170. Without children there is nothing to take back.
    if (!across && !children.empty()) {
        total.min -= spacing;
        total.preferred -= spacing;
    }
    // Keeps the preferred total from falling below the min total, so the range SetChildrenAlong
    // interpolates over is never negative.
    total.preferred = std::max(total.preferred, total.min);
    SetLayoutInput(axis, total);
}

void HorizontalOrVerticalLayoutGroup::SetLayout(Axis axis, std::span<const LayoutChild> children) {
    if (axis == _mainAxis) {
        SetChildrenAlong(axis, children);
    } else {
        SetChildrenAcross(axis, children);
    }
}

void HorizontalOrVerticalLayoutGroup::RecordSettings(LayoutRecord& record) const {
    LayoutGroup::RecordSettings(record);
    record.Add(spacing);
    record.Add(childControlWidth);
    record.Add(childControlHeight);
    record.Add(childForceExpandWidth);
    record.Add(childForceExpandHeight);
    record.Add(reverseArrangement);
}

void HorizontalOrVerticalLayoutGroup::PlaceInCell(const LayoutChild& child, Axis axis, float pos,
                                                  float cellSize) const {
    if (ControlsSize(axis)) {
        SetChildAlongAxis(*child.rect, axis, pos, cellSize);
        return;
    }
    // The cell may be larger than the child: a child of 60 in a cell of 100 with an alignment of
    // 0.5 starts 20 in.
    float offsetInCell = (cellSize - AlongAxis(child.rect->sizeDelta, axis)) * AlignmentOnAxis(axis);
    SetChildAlongAxis(*child.rect, axis, pos + offsetInCell);
}

void HorizontalOrVerticalLayoutGroup::SetChildrenAcross(Axis axis, std::span<const LayoutChild> children) const {
    float size = OwnSize(axis);
    float inner = size - PaddingTotal(axis);
    ForEachArranged(children, reverseArrangement, [&](const LayoutChild& child) {
        LayoutSizes sizes = ChildSizes(child, axis);
        // With an inner size of 200, a child preferring 80 gets 80, or 200 if flexible. The inner
        // max keeps the upper bound from dropping below min, which std::clamp requires.
        float cell = std::clamp(inner, sizes.min, std::max(sizes.min, sizes.flexible > 0.0f ? size : sizes.preferred));
        PlaceInCell(child, axis, StartOffset(axis, size, cell), cell);
    });
}

void HorizontalOrVerticalLayoutGroup::SetChildrenAlong(Axis axis, std::span<const LayoutChild> children) const {
    const LayoutSizes& total = layoutInput(axis);
    float size = OwnSize(axis);
    float pos = PaddingStart(axis);
    float perFlexible = 0.0f;
    float surplus = size - total.preferred;
    if (surplus > 0.0f) {
        if (total.flexible > 0.0f) {
            // A surplus of 60 over a flexible total of 3 gives 20 per unit, so a child with
            // flexible 2 grows by 40.
            perFlexible = surplus / total.flexible;
        } else {
            // The preferred total includes the padding, which is taken off to leave the length of
            // the row itself.
            pos = StartOffset(axis, size, total.preferred - PaddingTotal(axis));
        }
    }
    // Short of the preferred total, every child gives up the same share of
    // the way from its preferred down to its min size.
    float towardsPreferred = 0.0f;
    // Equal totals would divide by zero, and leave nothing to interpolate. Otherwise, a min of
    // 100, a preferred of 200 and a size of 150 give 0.5, halfway for each child.
    if (total.preferred != total.min) {
        towardsPreferred = std::clamp((size - total.min) / (total.preferred - total.min), 0.0f, 1.0f);
    }
    ForEachArranged(children, reverseArrangement, [&](const LayoutChild& child) {
        LayoutSizes sizes = ChildSizes(child, axis);
        float cell = sizes.min + (sizes.preferred - sizes.min) * towardsPreferred + sizes.flexible * perFlexible;
        PlaceInCell(child, axis, pos, cell);
        // Advances by the cell rather than the child's own size, so a child that keeps its size
        // delta does not shift the ones after it.
        pos += cell + spacing;
    });
}

}  // namespace engine::ui
