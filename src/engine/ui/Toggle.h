#pragma once

#include "engine/core/Ref.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace engine::ui {

class ToggleGroup;

// An on/off control (a tick box, a tab). A click flips it while it is active
// and interactable; its graphic, the check mark, is shown while it is on. In
// a group, turning one on turns the others off, and a group that does not
// allow switching off keeps its last toggle on.
class Toggle : public Selectable, public IPointerClickHandler {
public:
    // The check mark, on a node of its own: that node is active exactly while
    // the toggle is on.
    Ref<Graphic> graphic;
    // Fires with the new value, only when the value changes.
    UIEvent<bool> onValueChanged;

    bool isOn() const { return _isOn; }
    void SetIsOn(bool value);
    void SetIsOnWithoutNotify(bool value);

    ToggleGroup* group() const { return _group.Get(); }
    // Leaves the current group for this one (null: none). A toggle that is
    // on turns the others of its new group off.
    void SetGroup(ToggleGroup* group);

    void OnPointerClick(PointerEventData& data) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    void Set(bool value, bool notify);
    // The group, when both it and this toggle take part in the scene.
    ToggleGroup* ActiveGroup() const;
    void JoinGroup();
    void ShowGraphic();

    bool _isOn = false;
    Ref<ToggleGroup> _group;
};

}  // namespace engine::ui
