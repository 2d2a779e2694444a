#pragma once

#include <string>

#include <glm/vec2.hpp>

#include "engine/core/Node.h"
#include "engine/ui/Image.h"
#include "support/UiTestCanvas.h"

namespace engine::uitest {

// A node under parent (the canvas for null) drawn as an image, carrying a
// control of type T: size and position as UiTestCanvas::AddNode takes them.
template <typename T>
T& AddControl(testing::UiTestCanvas& ui, const std::string& name, glm::vec2 size, glm::vec2 position = {0, 0},
              Node* parent = nullptr) {
    Node& node = ui.AddNode(name, size, position, parent);
    node.AddComponent<ui::Image>();
    return *node.AddComponent<T>();
}

}  // namespace engine::uitest
