#pragma once

#include <exception>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/Event.h"

#include "engine/core/Input.h"
#include "engine/core/Node.h"
#include "engine/core/Ref.h"

namespace engine::ui {

// What a pointer handler learns of the pointer. Positions are screen pixels,
// origin at the bottom left; delta is the movement since the pointer's
// previous event; scrollDelta is a wheel event's scroll (see PointerInput).
struct PointerEventData {
    int pointerId = 0;
    PointerButton button = PointerButton::Left;
    glm::vec2 position{0.0f, 0.0f};
    glm::vec2 delta{0.0f, 0.0f};
    glm::vec2 pressPosition{0.0f, 0.0f};
    glm::vec2 scrollDelta{0.0f, 0.0f};
    bool dragging = false;
    bool eligibleForClick = false;
    // A potential-drag handler clears it to take the drag at the first
    // movement instead of after the event system's drag threshold.
    bool useDragThreshold = true;
    // The topmost raycast target under the pointer at its latest event.
    Ref<Node> pointerCurrentRaycast;
    // The nodes whose handlers took the press, the click and the drag.
    Ref<Node> pointerPress;
    Ref<Node> pointerClick;
    Ref<Node> pointerDrag;
    // The nodes the pointer is over, the raycast target first and then its
    // ancestors: each has had OnPointerEnter and gets OnPointerExit when the
    // pointer leaves it.
    std::vector<Ref<Node>> hovered;
};

// What a selection handler learns.
struct BaseEventData {
    Ref<Node> selectedObject;
};

// Components receive pointer and selection events by implementing these.
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& data) = 0;
};

class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& data) = 0;
};

class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& data) = 0;
};

class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& data) = 0;
};

class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& data) = 0;
};

// Sent at the press to the node that would take a drag of this pointer,
// before any drag begins: a gliding list stops here, and a control that
// follows the pointer turns off the drag threshold.
class IInitializePotentialDragHandler {
public:
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& data) = 0;
};

class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& data) = 0;
};

class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& data) = 0;
};

class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& data) = 0;
};

class IScrollHandler {
public:
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(PointerEventData& data) = 0;
};

class ISelectHandler {
public:
    virtual ~ISelectHandler() = default;
    virtual void OnSelect(BaseEventData& data) = 0;
};

class IDeselectHandler {
public:
    virtual ~IDeselectHandler() = default;
    virtual void OnDeselect(BaseEventData& data) = 0;
};

// Delivery of an event to the handlers on a node.
class ExecuteEvents {
public:
    // Calls handle on every enabled component of the node that implements
    // Handler; false when there is none. A handler that throws is logged
    // and the others still run, as with any event.
    template <typename Handler, typename Call>
    static bool Execute(Node* node, Call handle) {
        if (!node) {
            return false;
        }
        bool handled = false;
        for (auto* handler : node->GetComponents<Handler>()) {
            auto* component = dynamic_cast<Component*>(handler);
            if (component && component->isActiveAndEnabled()) {
                handled = true;
                try {
                    handle(*handler);
                } catch (...) {
                    ReportListenerException(std::current_exception());
                }
            }
        }
        return handled;
    }

    // The node itself or its nearest ancestor with an enabled Handler; null
    // when none has one.
    template <typename Handler>
    static Node* GetEventHandler(Node* node) {
        for (Node* up = node; up; up = up->parent()) {
            for (auto* handler : up->GetComponents<Handler>()) {
                auto* component = dynamic_cast<Component*>(handler);
                if (component && component->isActiveAndEnabled()) {
                    return up;
                }
            }
        }
        return nullptr;
    }

    // Execute on GetEventHandler of the node; answers the node that handled it.
    template <typename Handler, typename Call>
    static Node* ExecuteHierarchy(Node* node, Call handle) {
        Node* target = GetEventHandler<Handler>(node);
        Execute<Handler>(target, handle);
        return target;
    }
};

}  // namespace engine::ui
