#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/LayoutRecord.h"

namespace engine::ui {

class ContentSizeFitter;

// Lays out UI trees: the layout groups and content size fitters of a
// subtree, on the nodes active in the hierarchy. Each axis in turn,
// horizontal first (a text's preferred height follows from its width):
// sizes bottom-up, so a parent's group and fitter see what its children
// ask for and their fitters have made of them, then places top-down, so
// each group arranges its children inside its final rect. A fitter on a
// child that its parent's group also sizes has the last word. The root
// canvas lays its tree out once a frame (Canvas), with a rebuilder of its
// own that skips the layout while the tree is as a layout that changed
// nothing left it; ForceRebuildLayoutImmediate is for code that reads sizes
// in the same frame it changed them.
// Main thread; a layout does not start another.
class LayoutRebuilder {
public:
    static void ForceRebuildLayoutImmediate(RectTransform& root);

    // Lays out the tree of root (always the same root for one rebuilder)
    // unless it is settled: its last layout changed nothing and nothing it
    // reads changed since. The values live in plain fields that anyone may
    // write, so they are read afresh each time, through the components found
    // last time while the tree's shape (StructureCounter) stays. A layout
    // that moved something is followed by another at the next call, which
    // settles the tree once it moves nothing.
    void RebuildUnlessSettled(RectTransform& root);

private:
    struct Entry {
        RectTransform* rect = nullptr;
        LayoutSources sources;
        ContentSizeFitter* fitter = nullptr;
        // The parent's group, which arranges this rect unless it ignores layout.
        const LayoutGroup* parentGroup = nullptr;
        // One past the last entry of the subtree (entries are in pre-order).
        std::size_t end = 0;
        // Along the axis being laid out; only kept where someone reads them.
        LayoutSizes sizes;

        // Read at each layout, not when collected: ignoreLayout is a plain
        // field, and collecting reads nothing but the tree's shape.
        const LayoutGroup* arrangedBy() const {
            return sources.element && sources.element->ignoreLayout ? nullptr : parentGroup;
        }
    };

    // The tree's active rects and what has a say in their layout, afresh.
    void CollectTree(RectTransform& root);
    void Collect(RectTransform& rect, const LayoutGroup* parentGroup);
    // Everything the collected tree's layout reads, the rects' own values
    // (which it also writes) included.
    void Record(const RectTransform& root, LayoutRecord& record) const;
    void Layout();
    void CalculateSizes(Axis axis);
    void SetLayout(Axis axis);
    bool NeedsSizes(const Entry& entry, Axis axis) const;
    // The children that the entry's group arranges (kept until the next call).
    std::span<const LayoutChild> ArrangedChildren(std::size_t index, Axis axis);

    // Kept from one layout to the next, so a relayout does not allocate.
    std::vector<Entry> _entries;
    std::vector<LayoutChild> _children;
    // The shape of the trees when _entries were collected.
    std::uint64_t _collectedAt = 0;
    // The tree as its last layout left it when that layout moved nothing;
    // empty otherwise.
    LayoutRecord _settled;
    LayoutRecord _current;
};

}  // namespace engine::ui
