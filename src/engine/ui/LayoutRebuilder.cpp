#include "engine/ui/LayoutRebuilder.h"

#include <algorithm>

#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform& root) {
    static LayoutRebuilder shared;
    shared.Rebuild(root);
}

void LayoutRebuilder::Rebuild(RectTransform& root) {
    _entries.clear();
    if (!root.node().activeInHierarchy()) {
        return;
    }
    Collect(root, nullptr);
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

void LayoutRebuilder::Collect(RectTransform& rect, const LayoutGroup* arrangedBy) {
    const Node& node = rect.node();
    std::size_t index = _entries.size();
    Entry& entry = _entries.emplace_back();
    entry.rect = &rect;
    entry.sources = LayoutSources::Find(node);
    entry.fitter = FindActiveAndEnabled<ContentSizeFitter>(node);
    bool ignored = entry.sources.element && entry.sources.element->ignoreLayout;
    entry.arrangedBy = ignored ? nullptr : arrangedBy;
    const LayoutGroup* group = entry.sources.group;
    for (std::size_t i = 0; i < node.childCount(); ++i) {
        const Node* child = node.GetChild(i);
        if (RectTransform* childRect = RectTransform::Find(child); childRect && child->activeInHierarchy()) {
            Collect(*childRect, group);
        }
    }
    _entries[index].end = _entries.size();
}

bool LayoutRebuilder::NeedsSizes(const Entry& entry, Axis axis) const {
    bool fitted = entry.fitter && entry.fitter->fit(axis) != ContentSizeFitter::FitMode::Unconstrained;
    return fitted || (entry.arrangedBy && entry.arrangedBy->UsesChildSizes(axis));
}

std::span<const LayoutChild> LayoutRebuilder::ArrangedChildren(std::size_t index, Axis axis) {
    _children.clear();
    bool withSizes = _entries[index].sources.group->UsesChildSizes(axis);
    for (std::size_t i = index + 1; i < _entries[index].end; i = _entries[i].end) {
        const Entry& child = _entries[i];
        if (child.arrangedBy) {
            _children.push_back({child.rect, withSizes ? child.sizes : LayoutSizes{}});
        }
    }
    return _children;
}

void LayoutRebuilder::CalculateSizes(Axis axis) {
    for (std::size_t i = _entries.size(); i-- > 0;) {
        Entry& entry = _entries[i];
        if (entry.sources.group) {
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
