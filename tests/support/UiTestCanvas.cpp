/*
 * Builds a minimal UI scene and plays pointer input into it. The pointer helpers end in Feed,
 * which queues one change and runs one frame, so a handler has run by the time a helper returns.
 * Nodes are created under the canvas unless a parent is given.
 */
#include "support/UiTestCanvas.h"

#include <memory>

#include "engine/core/Application.h"
#include "engine/core/Input.h"
#include "engine/core/testing/Loop.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/FixedAdvanceTextMeasurer.h"
#include "engine/ui/RectTransform.h"

namespace engine::testing {
namespace {

// Queues the change before stepping, so the frame run here is the one that sees it; the clock
// moves on by one default frame time.
void Feed(PointerInput::Kind kind, glm::vec2 position, int pointerId, glm::vec2 scrollDelta = {0.0f, 0.0f}) {
    Input::PushPointer({kind, pointerId, position, PointerButton::Left, scrollDelta});
    Loop::AdvanceClock(Loop::DEFAULT_DELTA);
    Application::Step();
}

}  // namespace

UiTestCanvas::UiTestCanvas() {
    // Installed before the nodes, so texts created later are measured with fixed advances.
    TextMeasurer::Install(std::make_shared<FixedAdvanceTextMeasurer>());
    _canvas = Node::Create("Canvas");
    _canvas->AddComponent<ui::Canvas>();
    Node::Create("EventSystem")->AddComponent<ui::EventSystem>();
}

Node& UiTestCanvas::AddNode(const std::string& name, glm::vec2 size, glm::vec2 position, Node* parent) {
    Node* node = Node::Create(name, parent ? parent : _canvas);
    auto& rect = ui::RectTransform::Of(*node);
    rect.sizeDelta = size;
    rect.anchoredPosition = position;
    return *node;
}

Node& UiTestCanvas::AddStretchedNode(const std::string& name, Node* parent) {
    // The zero size and position are placeholders that stretching then takes over from.
    Node& node = AddNode(name, {0.0f, 0.0f}, {0.0f, 0.0f}, parent);
    ui::RectTransform::Of(node).StretchToParent();
    return node;
}

glm::vec2 UiTestCanvas::CenterOf(const Node& node) {
    // The node must have a RectTransform; the result of Find is used unchecked.
    Rect area = ui::RectTransform::Find(&node)->ScreenRect();
    return {area.x + area.width / 2, area.y + area.height / 2};
}

void UiTestCanvas::PressAt(glm::vec2 position, int pointerId) { Feed(PointerInput::Kind::Down, position, pointerId); }
void UiTestCanvas::MoveTo(glm::vec2 position, int pointerId) { Feed(PointerInput::Kind::Move, position, pointerId); }
void UiTestCanvas::ReleaseAt(glm::vec2 position, int pointerId) { Feed(PointerInput::Kind::Up, position, pointerId); }

void UiTestCanvas::ScrollAt(glm::vec2 position, glm::vec2 delta, int pointerId) {
    Feed(PointerInput::Kind::Scroll, position, pointerId, delta);
}

void UiTestCanvas::Leave(int pointerId) { Feed(PointerInput::Kind::Leave, {0.0f, 0.0f}, pointerId); }

void UiTestCanvas::Click(const Node& node) {
    // Computed once, so the release lands on the pressed point even if the press moves the node.
    glm::vec2 center = CenterOf(node);
    PressAt(center);
    ReleaseAt(center);
}

}  // namespace engine::testing
