/*
 * Answers how much room a node wants along one axis. The active layout element, group, text and
 * image of the node are gathered first, then the sizes they ask for are merged into one minimum,
 * preferred and flexible value. The per-rect getters repeat both steps on each call, so code that
 * needs several values can find the sources once and pass them in.
 */
#include "engine/ui/LayoutUtility.h"

#include <algorithm>

#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine::ui {
namespace {

float TextPreferredSize(const Text& text, Axis axis) {
    return axis == Axis::Horizontal ? text.preferredWidth() : text.preferredHeight();
}

// Keeps the larger of each value; unset values (< 0) never win.
void Widen(LayoutSizes& sizes, const LayoutSizes& other) {
    sizes.min = std::max(sizes.min, other.min);
    sizes.preferred = std::max(sizes.preferred, other.preferred);
    sizes.flexible = std::max(sizes.flexible, other.flexible);
}

// Zero counts as set: an overriding 0 beats a fallback of 40, while -1 lets the 40 through. A
// fallback that nobody set ends as 0.
float Chosen(float overriding, float fallback) { return overriding >= 0.0f ? overriding : std::max(fallback, 0.0f); }

}  // namespace

LayoutSources LayoutSources::Find(const Node& node) {
    return {FindActiveAndEnabled<LayoutElement>(node), FindActiveAndEnabled<LayoutGroup>(node),
            FindActiveAndEnabled<Text>(node), FindActiveAndEnabled<Image>(node)};
}

LayoutSizes LayoutUtility::GetLayoutSizes(const LayoutSources& sources, Axis axis) {
    constexpr float UNSET = LayoutElement::UNSET;
    LayoutSizes overriding = sources.element ? sources.element->sizes(axis) : LayoutSizes{UNSET, UNSET, UNSET};
    LayoutSizes asked{UNSET, UNSET, UNSET};
    if (sources.group) {
        Widen(asked, sources.group->layoutInput(axis));
    }
    if (sources.image && sources.image->activeSprite()) {
        Widen(asked, {AlongAxis(sources.image->minSize(), axis), AlongAxis(sources.image->preferredSize(), axis), UNSET});
    }
    // Measuring is the costly part: skip it when the element decides anyway.
    if (sources.text && overriding.preferred < 0.0f) {
        // The minimum of 0 lets a layout shrink a text below its measured size.
        Widen(asked, {0.0f, TextPreferredSize(*sources.text, axis), UNSET});
    }
    LayoutSizes sizes;
    sizes.min = Chosen(overriding.min, asked.min);
    // The minimum wins even over an element's own preferred size: min 80 with preferred 50 gives
    // 80.
    sizes.preferred = std::max(sizes.min, Chosen(overriding.preferred, asked.preferred));
    sizes.flexible = Chosen(overriding.flexible, asked.flexible);
    return sizes;
}

float LayoutUtility::GetMinSize(const RectTransform& rect, Axis axis) {
    return GetLayoutSizes(LayoutSources::Find(rect.node()), axis).min;
}

float LayoutUtility::GetPreferredSize(const RectTransform& rect, Axis axis) {
    return GetLayoutSizes(LayoutSources::Find(rect.node()), axis).preferred;
}

float LayoutUtility::GetFlexibleSize(const RectTransform& rect, Axis axis) {
    return GetLayoutSizes(LayoutSources::Find(rect.node()), axis).flexible;
}

}  // namespace engine::ui
