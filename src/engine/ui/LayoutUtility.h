#pragma once

#include <glm/vec2.hpp>

#include "engine/core/Node.h"

namespace engine::ui {

class Image;
class LayoutElement;
class LayoutGroup;
class RectTransform;
class Text;

enum class Axis { Horizontal, Vertical };

// What a rect asks of the layout along one axis: the size it cannot go
// below, the size it would like, and its share of any space left over
// (0 = none).
struct LayoutSizes {
    float min = 0.0f;
    float preferred = 0.0f;
    float flexible = 0.0f;
};

// The node's first T when it is active and enabled; layout ignores the others.
template <typename T>
T* FindActiveAndEnabled(const Node& node) {
    T* found = node.GetComponent<T>();
    return found && found->isActiveAndEnabled() ? found : nullptr;
}

// The components of a node that have a say in its layout sizes; only
// active and enabled ones are found.
struct LayoutSources {
    const LayoutElement* element = nullptr;
    LayoutGroup* group = nullptr;
    const Text* text = nullptr;
    const Image* image = nullptr;

    static LayoutSources Find(const Node& node);
};

// Answers a rect's layout sizes from its sources. A layout element's values
// (those set, >= 0) win; otherwise the largest of what the text (its
// preferred sizes), the image (Image::minSize and preferredSize) and a layout group
// (what it found at its last layout) ask for. Unset values are 0, and the
// preferred size is never below the minimum.
class LayoutUtility {
public:
    static float GetMinSize(const RectTransform& rect, Axis axis);
    static float GetPreferredSize(const RectTransform& rect, Axis axis);
    static float GetFlexibleSize(const RectTransform& rect, Axis axis);

    static LayoutSizes GetLayoutSizes(const LayoutSources& sources, Axis axis);
};

// The component of a 2-D vector along the axis.
inline float& AlongAxis(glm::vec2& vector, Axis axis) { return axis == Axis::Horizontal ? vector.x : vector.y; }
inline float AlongAxis(const glm::vec2& vector, Axis axis) { return axis == Axis::Horizontal ? vector.x : vector.y; }

}  // namespace engine::ui
