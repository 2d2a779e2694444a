#pragma once

#include <span>

#include "engine/core/Node.h"
#include "engine/ui/LayoutRecord.h"
#include "engine/ui/LayoutUtility.h"
#include "engine/ui/Text.h"

namespace engine::ui {

// A child a layout group arranges, with its layout sizes along the axis
// being laid out (left at zero when the group does not use them).
struct LayoutChild {
    RectTransform* rect = nullptr;
    LayoutSizes sizes;
};

// Arranges the children of its rect. The layout rebuilder drives it one
// axis at a time, horizontal first: it first asks the group what it needs
// from its children's sizes, then lets it place them. A placed child is
// anchored to the parent's top-left corner, its position measured from there.
class LayoutGroup : public Component {
public:
    struct Padding {
        float left = 0.0f;
        float right = 0.0f;
        float top = 0.0f;
        float bottom = 0.0f;
    };

    Padding padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    // Whether the children's layout sizes along the axis matter to the group.
    virtual bool UsesChildSizes(Axis axis) const = 0;
    // Works out (and keeps, see layoutInput) the group's own layout sizes.
    virtual void CalculateLayoutInput(Axis axis, std::span<const LayoutChild> children) = 0;
    // Sets the children's positions and sizes along the axis.
    virtual void SetLayout(Axis axis, std::span<const LayoutChild> children) = 0;

    // Adds the settings the group lays out by (its kind among them), so a
    // layout can be skipped only while they stay the same.
    virtual void RecordSettings(LayoutRecord& record) const;

    // What the last CalculateLayoutInput found.
    const LayoutSizes& layoutInput(Axis axis) const { return _input[Index(axis)]; }

protected:
    void SetLayoutInput(Axis axis, const LayoutSizes& sizes) { _input[Index(axis)] = sizes; }

    float PaddingStart(Axis axis) const { return axis == Axis::Horizontal ? padding.left : padding.top; }
    float PaddingTotal(Axis axis) const {
        return axis == Axis::Horizontal ? padding.left + padding.right : padding.top + padding.bottom;
    }
    // Where content needing that much space (padding not included) starts
    // along the axis of a rect of ownSize, once the room left over is
    // shared as the alignment says.
    float StartOffset(Axis axis, float ownSize, float requiredSpace) const;
    // 0 for left/upper, 0.5 for centre, 1 for right/lower.
    float AlignmentOnAxis(Axis axis) const;
    float OwnSize(Axis axis) const;

    // Places the child at pos from the top-left corner along the axis, with
    // that size, or keeping its size.
    static void SetChildAlongAxis(RectTransform& child, Axis axis, float pos, float size);
    static void SetChildAlongAxis(RectTransform& child, Axis axis, float pos);

private:
    static int Index(Axis axis) { return axis == Axis::Horizontal ? 0 : 1; }

    LayoutSizes _input[2];
};

}  // namespace engine::ui
