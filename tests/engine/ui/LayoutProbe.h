#pragma once

#include <gmock/gmock.h>
#include <glm/vec2.hpp>

#include "engine/core/Node.h"
#include "engine/ui/RectTransform.h"

namespace engine::uitest {

// Where a laid-out rect sits as layouts think of it: its top-left corner
// from its parent's top-left corner, x rightwards and y downwards.
inline glm::vec2 TopLeftInParent(const Node& node) {
    const auto& rect = *ui::RectTransform::Find(&node);
    const auto& parent = *ui::RectTransform::Find(node.parent());
    Rect own = rect.rect();
    Rect area = parent.rect();
    glm::vec2 pivot = rect.PivotInParent();
    return {pivot.x + own.x - area.x, (area.y + area.height) - (pivot.y + own.y + own.height)};
}

inline glm::vec2 SizeOf(const Node& node) { return ui::RectTransform::Find(&node)->size(); }

MATCHER_P2(IsVec2, x, y, "is (" + ::testing::PrintToString(x) + ", " + ::testing::PrintToString(y) + ")") {
    *result_listener << "is (" << arg.x << ", " << arg.y << ")";
    return ::testing::Value(arg.x, ::testing::FloatNear(x, 1e-3f)) &&
           ::testing::Value(arg.y, ::testing::FloatNear(y, 1e-3f));
}

}  // namespace engine::uitest
