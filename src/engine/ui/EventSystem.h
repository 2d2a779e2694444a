#pragma once

#include <map>

#include "engine/core/Node.h"
#include "engine/core/Ref.h"
#include "engine/ui/EventHandlers.h"

namespace engine::ui {

// Turns this frame's pointer input into UI events and keeps the current
// selection. A press goes to the topmost raycast target under the pointer:
// its nearest node with a press handler gets OnPointerDown, and its nearest
// drag handler OnInitializePotentialDrag; the release sends OnPointerUp
// there and OnPointerClick when it ends over the same click handler; moving
// a pressed pointer by pixelDragThreshold (at once when the potential-drag
// handler turned the threshold off) starts the drag. A wheel turn goes to the
// nearest scroll handler under the pointer. Every pointer event updates what
// the pointer is over: nodes it leaves get OnPointerExit, then nodes it
// comes over OnPointerEnter. One per scene; Current is the one enabled last
// (the one enabled before it once that is disabled), and only Current
// handles input.
class EventSystem : public Component {
public:
    static EventSystem* Current();

    float pixelDragThreshold = 10.0f;

    Node* currentSelectedGameObject() const { return _selected.Get(); }
    // Deselects the current node (OnDeselect), then selects this one
    // (OnSelect); a call made from inside those handlers is ignored.
    void SetSelectedGameObject(Node* node);
    bool alreadySelecting() const { return _selecting; }

    // Handles pointer input now instead of in this component's Update.
    void Process(const PointerInput& input);

    // The primary pointer (Input) is over a UI element that takes pointer
    // input: the topmost raycast target under it, or a node above it, handles
    // presses, clicks or drags. Read in the frame of a press, it tells whether
    // the press landed on the UI, whichever component runs first.
    bool IsPointerOverUI() const;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void Press(PointerEventData& data);
    void Move(PointerEventData& data);
    void Release(PointerEventData& data);
    void Scroll(PointerEventData& data);
    // Sends the exits and enters for the pointer's current raycast target.
    void UpdateHover(PointerEventData& data);
    // Selection moves off the current node when the press lands elsewhere.
    void DeselectIfSelectionChanged(Node* pressed);

    Ref<Node> _selected;
    bool _selecting = false;
    std::map<int, PointerEventData> _pointers;
};

}  // namespace engine::ui
