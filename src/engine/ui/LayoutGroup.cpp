/*
 * Gives layout groups their shared arithmetic: how alignment and padding turn into a start offset,
 * and how a position from the top-left corner becomes a child's anchors and anchored position.
 */
#include "engine/ui/LayoutGroup.h"

#include <typeinfo>

#include "engine/ui/RectTransform.h"

namespace engine::ui {

float LayoutGroup::AlignmentOnAxis(Axis axis) const {
    // Needs the anchors numbered row by row, three to a row: 7 gives column 1 (0.5) and row 2
    // (1.0).
    int anchor = static_cast<int>(childAlignment);
    int step = axis == Axis::Horizontal ? anchor % 3 : anchor / 3;
    return static_cast<float>(step) * 0.5f;
}

void LayoutGroup::RecordSettings(LayoutRecord& record) const {
    record.Add(&typeid(*this));
    record.Add(padding.left);
    record.Add(padding.right);
    record.Add(padding.top);
    record.Add(padding.bottom);
    record.Add(childAlignment);
}

float LayoutGroup::OwnSize(Axis axis) const { return AlongAxis(RectTransform::Of(node()).size(), axis); }

float LayoutGroup::StartOffset(Axis axis, float ownSize, float requiredSpace) const {
    // With size 100, padding 10 on both sides and content of 50, the surplus is 30; centred
    // content starts at 10 + 15 = 25.
    float surplus = ownSize - requiredSpace - PaddingTotal(axis);
    return PaddingStart(axis) + surplus * AlignmentOnAxis(axis);
}

void LayoutGroup::SetChildAlongAxis(RectTransform& child, Axis axis, float pos, float size) {
    // Must come first, as the overload reads the size back from sizeDelta.
    AlongAxis(child.sizeDelta, axis) = size;
    SetChildAlongAxis(child, axis, pos);
}

void LayoutGroup::SetChildAlongAxis(RectTransform& child, Axis axis, float pos) {
    child.anchorMin = {0.0f, 1.0f};
    child.anchorMax = {0.0f, 1.0f};
    float size = AlongAxis(child.sizeDelta, axis);
    // Positions grow rightwards and downwards from the corner; the
    // anchored position is the pivot's, y pointing up.
    if (axis == Axis::Horizontal) {
        // At pos 10 with size 40 and a centred pivot, x becomes 30; the vertical case gives -30.
        child.anchoredPosition.x = pos + size * child.pivot.x;
    } else {
        child.anchoredPosition.y = -pos - size * (1.0f - child.pivot.y);
    }
}

}  // namespace engine::ui
