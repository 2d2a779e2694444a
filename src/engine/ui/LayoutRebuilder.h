#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "engine/ui/LayoutGroup.h"

namespace engine::ui {

class ContentSizeFitter;

// Lays out UI trees: the layout groups and content size fitters of a
// subtree, on the nodes active in the hierarchy. Each axis in turn,
// horizontal first (a text's preferred height follows from its width):
// sizes bottom-up, so a parent's group and fitter see what its children
// ask for and their fitters have made of them, then places top-down, so
// each group arranges its children inside its final rect. A fitter on a
// child that its parent's group also sizes has the last word. The root
// canvas lays its tree out once a frame (Canvas); ForceRebuildLayoutImmediate
// is for code that reads sizes in the same frame it changed them.
// Main thread; a layout does not start another.
class LayoutRebuilder {
public:
    static void ForceRebuildLayoutImmediate(RectTransform& root);

private:
    struct Entry {
        RectTransform* rect = nullptr;
        LayoutSources sources;
        ContentSizeFitter* fitter = nullptr;
        // The parent's group when it arranges this rect.
        const LayoutGroup* arrangedBy = nullptr;
        // One past the last entry of the subtree (entries are in pre-order).
        std::size_t end = 0;
        // Along the axis being laid out; only kept where someone reads them.
        LayoutSizes sizes;
    };

    void Rebuild(RectTransform& root);
    void Collect(RectTransform& rect, const LayoutGroup* arrangedBy);
    void CalculateSizes(Axis axis);
    void SetLayout(Axis axis);
    bool NeedsSizes(const Entry& entry, Axis axis) const;
    // The children that the entry's group arranges (kept until the next call).
    std::span<const LayoutChild> ArrangedChildren(std::size_t index, Axis axis);

    // Kept from one layout to the next, so a relayout does not allocate.
    std::vector<Entry> _entries;
    std::vector<LayoutChild> _children;
};

}  // namespace engine::ui
