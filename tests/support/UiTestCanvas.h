#pragma once

#include <string>

#include <glm/vec2.hpp>

#include "engine/core/Node.h"
#include "support/ProcessState.h"

namespace engine::testing {

// A UI to test against: a root canvas "Canvas" (scale factor 1 on the
// current screen) and an "EventSystem" node, with the fixed-advance text
// measurer installed; process-wide state is reset when it goes. Needs a testing::Loop alive. Pointer helpers feed
// engine::Input and step one frame per pointer change, so the event system
// handles each in its own frame, as a finger on the glass would.
class UiTestCanvas {
public:
    UiTestCanvas();

    Node& canvas() const { return *_canvas; }

    // A UI node under parent (the canvas for null): centred anchors, the
    // given size, anchored position (x, y) from the parent's centre.
    Node& AddNode(const std::string& name, glm::vec2 size, glm::vec2 position = {0.0f, 0.0f},
                  Node* parent = nullptr);
    // The same, stretched over the parent.
    Node& AddStretchedNode(const std::string& name, Node* parent = nullptr);

    // The centre of the node's rect in screen pixels.
    static glm::vec2 CenterOf(const Node& node);

    void PressAt(glm::vec2 position, int pointerId = 0);
    void MoveTo(glm::vec2 position, int pointerId = 0);
    void ReleaseAt(glm::vec2 position, int pointerId = 0);
    // A wheel turn at the position (see PointerInput::scrollDelta).
    void ScrollAt(glm::vec2 position, glm::vec2 delta, int pointerId = 0);
    // The pointer leaves the screen.
    void Leave(int pointerId = 0);
    // Press and release at the node's centre.
    void Click(const Node& node);

private:
    // Declared first, so it resets after the rest is gone.
    ProcessStateGuard _reset;
    Node* _canvas;
};

}  // namespace engine::testing
