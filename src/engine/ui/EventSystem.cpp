/*
 * Turns the frame's queued pointer inputs into handler calls on UI nodes. Each input refreshes
 * that pointer's stored data and its raycast target, then the hover state, and only then runs the
 * press, move, release or scroll step. Press records which nodes take the press, the click and the
 * drag; Move and Release work from that record, so a gesture stays with its nodes wherever the
 * pointer goes. A single selection is shared by all pointers.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/ui/Graphic.h"
#include "engine/ui/GraphicRaycaster.h"

namespace engine::ui {
namespace {

// The enabled event systems, the one enabled last at the back.
std::vector<EventSystem*> enabledSystems;

// Relies on RaycastAll listing the topmost hit first.
Node* TopmostTarget(glm::vec2 position) {
    auto hits = GraphicRaycaster::RaycastAll(position);
    return hits.empty() ? nullptr : &hits.front()->node();
}

}  // namespace

EventSystem* EventSystem::Current() { return enabledSystems.empty() ? nullptr : enabledSystems.back(); }

void EventSystem::OnEnable() { enabledSystems.push_back(this); }

// Disabling the current system hands input back to the one enabled before it that is still
// enabled.
void EventSystem::OnDisable() { std::erase(enabledSystems, this); }

void EventSystem::Update() {
    // Two scenes may each bring one; input must be handled once.
    if (Current() != this) {
        return;
    }
    // Handlers may feed more input; that belongs to the next frame.
    auto inputs = Input::PointerEvents();
    for (const auto& input : inputs) {
        Process(input);
    }
}

// A graphic counts only if it or an ancestor handles a press, click or drag; plain decoration does
// not.
bool EventSystem::IsPointerOverUI() const {
    Node* over = TopmostTarget(Input::PrimaryPointerPosition());
    return ExecuteEvents::GetEventHandler<IPointerDownHandler>(over) ||
           ExecuteEvents::GetEventHandler<IPointerClickHandler>(over) ||
           ExecuteEvents::GetEventHandler<IDragHandler>(over);
}

void EventSystem::SetSelectedGameObject(Node* node) {
    // A selection change requested from inside OnDeselect or OnSelect is dropped, not queued.
    // Execute catches what handlers throw, so the flag is still cleared afterwards.
    if (_selecting || node == _selected.Get()) {
        return;
    }
    _selecting = true;
    BaseEventData data;
    // Both handlers receive the newly selected node, so OnDeselect can see where the selection is
    // going; it is null when the selection is being cleared.
    data.selectedObject = node;
    ExecuteEvents::Execute<IDeselectHandler>(_selected.Get(), [&](IDeselectHandler& h) { h.OnDeselect(data); });
    _selected = node;
    ExecuteEvents::Execute<ISelectHandler>(node, [&](ISelectHandler& h) { h.OnSelect(data); });
    _selecting = false;
}

void EventSystem::Process(const PointerInput& input) {
    using Kind = PointerInput::Kind;
    // Has to be asked before the lookup below, which creates the entry.
    bool known = _pointers.contains(input.pointerId);
    auto& data = _pointers[input.pointerId];
    data.pointerId = input.pointerId;
    data.button = input.button;
    // Needs the old position, so it comes before the assignment. From (100, 50) to (110, 45) gives
    // (10, -5); a press or a pointer's first event gives zero, as there is no movement to measure.
    data.delta = input.kind == Kind::Down || !known ? glm::vec2(0.0f) : input.position - data.position;
    data.position = input.position;
    data.scrollDelta = input.kind == Kind::Scroll ? input.scrollDelta : glm::vec2(0.0f);
    // With no target on Leave, UpdateHover sends the exits and Release cannot produce a click.
    data.pointerCurrentRaycast = input.kind == Kind::Leave ? nullptr : TopmostTarget(input.position);
    UpdateHover(data);
    switch (input.kind) {
        case Kind::Down:
            Press(data);
            break;
        case Kind::Move:
            Move(data);
            break;
        case Kind::Up:
            Release(data);
            break;
        case Kind::Scroll:
            Scroll(data);
            break;
        case Kind::Leave:
            // Up may never have come, for a pointer that left while pressed.
            Release(data);
            _pointers.erase(input.pointerId);
            break;
    }
}

// Compares the old and new ancestor chains and sends exits before enters. Moving between two
// children of one panel exits the first and enters the second, while the panel, present in both
// chains, hears nothing.
void EventSystem::UpdateHover(PointerEventData& data) {
    std::vector<Node*> over;
    for (Node* up = data.pointerCurrentRaycast.Get(); up; up = up->parent()) {
        over.push_back(up);
    }
    std::vector<Ref<Node>> before = std::move(data.hovered);
    data.hovered.assign(over.begin(), over.end());
    for (const Ref<Node>& left : before) {
        if (Node* node = left.Get(); node && std::ranges::find(over, node) == over.end()) {
            ExecuteEvents::Execute<IPointerExitHandler>(node, [&](IPointerExitHandler& h) { h.OnPointerExit(data); });
        }
    }
    for (Node* node : over) {
        bool entered = std::ranges::none_of(before, [&](const Ref<Node>& old) { return old.Get() == node; });
        if (entered) {
            ExecuteEvents::Execute<IPointerEnterHandler>(node, [&](IPointerEnterHandler& h) { h.OnPointerEnter(data); });
        }
    }
}

void EventSystem::Scroll(PointerEventData& data) {
    ExecuteEvents::ExecuteHierarchy<IScrollHandler>(data.pointerCurrentRaycast.Get(),
                                                    [&](IScrollHandler& h) { h.OnScroll(data); });
}

void EventSystem::DeselectIfSelectionChanged(Node* pressed) {
    Node* selectable = ExecuteEvents::GetEventHandler<ISelectHandler>(pressed);
    // Pressing a child of the selected control finds that same control and keeps the selection.
    // Pressing where nothing is selectable clears it. This runs before OnPointerDown, so a control
    // that selects itself there does so after the old one was deselected.
    if (selectable != _selected.Get()) {
        SetSelectedGameObject(nullptr);
    }
}

void EventSystem::Press(PointerEventData& data) {
    Node* over = data.pointerCurrentRaycast.Get();
    data.pressPosition = data.position;
    data.dragging = false;
    data.eligibleForClick = true;
    DeselectIfSelectionChanged(over);
    Node* pressed =
        ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(over, [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
    data.pointerClick = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
    // Without a press handler the click node stands in, so it still gets OnPointerUp.
    data.pointerPress = pressed ? pressed : data.pointerClick.Get();
    data.pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(over);
    // Reset before the handlers run, as one of them may have cleared it during an earlier press.
    data.useDragThreshold = true;
    ExecuteEvents::Execute<IInitializePotentialDragHandler>(
        data.pointerDrag.Get(), [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(data); });
}

void EventSystem::Move(PointerEventData& data) {
    Node* drag = data.pointerDrag.Get();
    if (!drag) {
        return;
    }
    // With a threshold of 10 and a press at (100, 100), the drag starts at (106, 108), exactly 10
    // pixels away. The same Move then sends OnDrag as well.
    bool farEnough = !data.useDragThreshold || glm::length(data.position - data.pressPosition) >= pixelDragThreshold;
    if (!data.dragging && farEnough) {
        ExecuteEvents::Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(data); });
        data.dragging = true;
        // When one node takes both press and drag, it stays eligible for a click even after
        // dragging.
        if (drag != data.pointerPress.Get()) {
            // Another node takes the drag: the press ends without a click.
            ExecuteEvents::Execute<IPointerUpHandler>(data.pointerPress.Get(),
                                                      [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
            data.eligibleForClick = false;
            data.pointerPress = nullptr;
        }
    }
    if (data.dragging) {
        ExecuteEvents::Execute<IDragHandler>(drag, [&](IDragHandler& h) { h.OnDrag(data); });
    }
}

void EventSystem::Release(PointerEventData& data) {
    Node* over = data.pointerCurrentRaycast.Get();
    ExecuteEvents::Execute<IPointerUpHandler>(data.pointerPress.Get(), [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
    Node* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
    // A click needs the release over the same click node as the press; sliding off and back on
    // still counts.
    if (data.eligibleForClick && clickHandler && clickHandler == data.pointerClick.Get()) {
        ExecuteEvents::Execute<IPointerClickHandler>(clickHandler,
                                                     [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
    }
    if (data.dragging) {
        ExecuteEvents::Execute<IEndDragHandler>(data.pointerDrag.Get(), [&](IEndDragHandler& h) { h.OnEndDrag(data); });
    }
    // Clearing the record makes a Leave after an Up harmless: its second Release finds no node to
    // notify.
    data.dragging = false;
    data.eligibleForClick = false;
    data.pointerPress = nullptr;
    data.pointerClick = nullptr;
    data.pointerDrag = nullptr;
}

}  // namespace engine::ui
