/*
 * Flattens a UI tree into a list of entries in pre-order and runs the layout as loops over it:
 * backwards to work out sizes from the children up, forwards to place from the parents down. Both
 * loops finish for the horizontal axis before the vertical one starts. RebuildUnlessSettled wraps
 * this in two records of everything the layout reads, one taken before and one after, and skips
 * the work while the tree still matches the last layout that moved nothing. The entries hold raw
 * pointers, so they must be collected again once the tree's structure changes.
 */
#include "engine/ui/LayoutRebuilder.h"

#include <algorithm>

#include "engine/core/StructureCounter.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextMeasurer.h"

namespace engine::ui {
namespace {

// What Text::GetGenerationSettings hands the measurer, and the text itself.
void RecordText(const Text& text, LayoutRecord& record) {
    record.AddText(text.text());
    record.AddText(text.font);
    record.Add(text.fontSize);
    record.Add(text.fontStyle);
    record.Add(text.lineSpacing);
    record.Add(text.horizontalOverflow);
}

void RecordElement(const LayoutElement& element, LayoutRecord& record) {
    for (Axis axis : {Axis::Horizontal, Axis::Vertical}) {
        LayoutSizes sizes = element.sizes(axis);
        record.Add(sizes.min);
        record.Add(sizes.preferred);
        record.Add(sizes.flexible);
    }
    record.Add(element.ignoreLayout);
}

// The sizes are recorded beside the address because they can change while the sprite object stays
// the same.
void RecordImage(const Image& image, LayoutRecord& record) {
    record.Add(image.activeSprite().get());
    record.Add(image.minSize());
    record.Add(image.preferredSize());
}

void RecordRect(const RectTransform& rect, LayoutRecord& record) {
    record.Add(&rect);
    record.Add(rect.anchorMin);
    record.Add(rect.anchorMax);
    record.Add(rect.pivot);
    record.Add(rect.anchoredPosition);
    record.Add(rect.sizeDelta);
}

// Adds the source's address (null when absent), then what layout reads of it.
template <typename Source, typename RecordValues>
void RecordSource(const Source* source, LayoutRecord& record, RecordValues recordValues) {
    // The address makes swapping one component for another count as a change, even when their
    // values are equal.
    record.Add(source);
    if (source) {
        recordValues(*source, record);
    }
}

}  // namespace

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform& root) {
    // Shared by all roots, so the tree is collected on each call; only the allocated storage
    // carries over.
    static LayoutRebuilder shared;
    shared.CollectTree(root);
    shared.Layout();
}

void LayoutRebuilder::RebuildUnlessSettled(RectTransform& root) {
    // Has to come before Record, which follows the pointers in _entries.
    if (StructureCounter::Value() != _collectedAt) {
        CollectTree(root);
    }
    Record(root, _current);
    if (_current == _settled) {
        return;
    }
    Layout();
    // Equal records before and after mean the layout moved nothing. If it moved a child from 0 to
    // 10, they differ and _settled is emptied; the next call lays out again, finds the child
    // already at 10 and keeps the record, and the call after that returns early.
    Record(root, _settled);
    if (_settled != _current) {
        // An empty record matches no later one, since Record writes values even for a tree without
        // entries.
        _settled.Clear();
    }
}

void LayoutRebuilder::CollectTree(RectTransform& root) {
    _entries.clear();
    _collectedAt = StructureCounter::Value();
    // An inactive root leaves no entries, and Layout then does nothing.
    if (root.node().activeInHierarchy()) {
        Collect(root, nullptr);
    }
}

void LayoutRebuilder::Layout() {
    // Only groups and fitters write to rects here, so without either there is nothing to work out.
    bool controlled = std::any_of(_entries.begin(), _entries.end(),
                                  [](const Entry& entry) { return entry.sources.group || entry.fitter; });
    if (!controlled) {
        return;
    }
    for (Axis axis : {Axis::Horizontal, Axis::Vertical}) {
        CalculateSizes(axis);
        SetLayout(axis);
    }
}

void LayoutRebuilder::Record(const RectTransform& root, LayoutRecord& record) const {
    record.Clear();
    record.Add(TextMeasurer::InstallCount());
    // The tree's own size comes from outside it (the screen, the canvas's
    // scale, a parent), and a fitter on the root sizes it within its parent.
    record.Add(root.size());
    const RectTransform* parent = RectTransform::Find(root.node().parent());
    record.Add(parent ? parent->size() : glm::vec2(-1.0f));
    for (const Entry& entry : _entries) {
        RecordRect(*entry.rect, record);
        // With the pre-order, the end tells how the rects are nested, not just which ones there
        // are.
        record.Add(entry.end);
        record.Add(entry.parentGroup);
        RecordSource(entry.sources.element, record, RecordElement);
        RecordSource(entry.sources.group, record,
                     [](const LayoutGroup& group, LayoutRecord& into) { group.RecordSettings(into); });
        RecordSource(entry.sources.text, record, RecordText);
        RecordSource(entry.sources.image, record, RecordImage);
        RecordSource(entry.fitter, record, [](const ContentSizeFitter& fitter, LayoutRecord& into) {
            into.Add(fitter.horizontalFit);
            into.Add(fitter.verticalFit);
        });
    }
}

void LayoutRebuilder::Collect(RectTransform& rect, const LayoutGroup* parentGroup) {
    const Node& node = rect.node();
    // Kept because the recursion grows _entries, which may move its storage and leave the entry
    // reference dangling; the group is copied out before the loop for the same reason.
    std::size_t index = _entries.size();
    Entry& entry = _entries.emplace_back();
    entry.rect = &rect;
    entry.sources = LayoutSources::Find(node);
    entry.fitter = FindActiveAndEnabled<ContentSizeFitter>(node);
    entry.parentGroup = parentGroup;
    const LayoutGroup* group = entry.sources.group;
    for (std::size_t i = 0; i < node.childCount(); ++i) {
        const Node* child = node.GetChild(i);
        // A child that is inactive or has no rect is left out with its whole subtree.
        if (RectTransform* childRect = RectTransform::Find(child); childRect && child->activeInHierarchy()) {
            // Passes this node's own group, or null, so a group arranges direct children only.
            Collect(*childRect, group);
        }
    }
    // For a root with children A and B, where A has a child A1, the order is root, A, A1, B and
    // the ends are 4, 3, 3, 4.
    _entries[index].end = _entries.size();
}

// Spares the measuring where neither a fitter nor the parent's group would read the result.
bool LayoutRebuilder::NeedsSizes(const Entry& entry, Axis axis) const {
    bool fitted = entry.fitter && entry.fitter->fit(axis) != ContentSizeFitter::FitMode::Unconstrained;
    const LayoutGroup* arrangedBy = entry.arrangedBy();
    return fitted || (arrangedBy && arrangedBy->UsesChildSizes(axis));
}

std::span<const LayoutChild> LayoutRebuilder::ArrangedChildren(std::size_t index, Axis axis) {
    _children.clear();
    bool withSizes = _entries[index].sources.group->UsesChildSizes(axis);
    // Jumps from sibling to sibling over their subtrees: with ends 4, 3, 3, 4 the root visits
    // entries 1 and 3.
    for (std::size_t i = index + 1; i < _entries[index].end; i = _entries[i].end) {
        const Entry& child = _entries[i];
        if (child.arrangedBy()) {
            // A group that does not use the sizes gets zeros, because the child's may not have
            // been worked out for this axis.
            _children.push_back({child.rect, withSizes ? child.sizes : LayoutSizes{}});
        }
    }
    // A view of the shared _children, overwritten by the next call, so a group must not keep it.
    return _children;
}

void LayoutRebuilder::CalculateSizes(Axis axis) {
    // Descendants come after their parent in the list, so walking backwards finishes every child
    // before its parent asks for it.
    for (std::size_t i = _entries.size(); i-- > 0;) {
        Entry& entry = _entries[i];
        if (entry.sources.group) {
            // Goes before the node's own sizes are read, which can come from what the group works
            // out here.
            entry.sources.group->CalculateLayoutInput(axis, ArrangedChildren(i, axis));
        }
        if (NeedsSizes(entry, axis)) {
            entry.sizes = LayoutUtility::GetLayoutSizes(entry.sources, axis);
        }
        if (entry.fitter) {
            entry.fitter->SetLayout(axis, entry.sizes);
        }
    }
}

void LayoutRebuilder::SetLayout(Axis axis) {
    // Walking forwards means the parent's group has already sized and placed this rect when its
    // own group divides up the space.
    for (std::size_t i = 0; i < _entries.size(); ++i) {
        Entry& entry = _entries[i];
        // Again, now the parent's rect is final and its group has had its say.
        if (entry.fitter) {
            entry.fitter->SetLayout(axis, entry.sizes);
        }
        if (entry.sources.group) {
            entry.sources.group->SetLayout(axis, ArrangedChildren(i, axis));
        }
    }
}

}  // namespace engine::ui
