/*
 * Holds an on/off value, mirrors it in the active state of the check mark's node, and keeps it in
 * step with an optional group. Clicks and setters meet in Set, which asks the group before
 * switching off and tells it after switching on.
 */
#include "engine/ui/Toggle.h"

#include "engine/ui/ToggleGroup.h"

namespace engine::ui {

void Toggle::OnEnable() {
    Selectable::OnEnable();
    JoinGroup();
    ShowGraphic();
}

void Toggle::OnDisable() {
    if (ToggleGroup* joined = _group.Get()) {
        joined->UnregisterToggle(*this);
    }
    Selectable::OnDisable();
}

// The graphic is usually assigned after the toggle was added.
void Toggle::Start() { ShowGraphic(); }

void Toggle::SetIsOn(bool value) { Set(value, true); }

void Toggle::SetIsOnWithoutNotify(bool value) { Set(value, false); }

void Toggle::Set(bool value, bool notify) {
    if (value == _isOn) {
        return;
    }
    ToggleGroup* active = ActiveGroup();
    // A refused switch-off leaves the value and the graphic alone and fires no event.
    if (!value && active && !active->CanSwitchOff(*this)) {
        return;
    }
    // Stored before the group is told, so the group already finds this toggle on when it deals
    // with the others.
    _isOn = value;
    if (value && active) {
        active->NotifyToggleOn(*this, notify);
    }
    ShowGraphic();
    if (notify) {
        onValueChanged.Invoke(_isOn);
    }
}

void Toggle::SetGroup(ToggleGroup* group) {
    if (ToggleGroup* old = _group.Get()) {
        old->UnregisterToggle(*this);
    }
    _group = group;
    if (isActiveAndEnabled()) {
        JoinGroup();
    }
}

// Null while either side is inactive, so the group then neither blocks a switch-off nor hears of a
// switch-on.
ToggleGroup* Toggle::ActiveGroup() const {
    ToggleGroup* joined = _group.Get();
    return joined && joined->isActiveAndEnabled() && isActiveAndEnabled() ? joined : nullptr;
}

void Toggle::JoinGroup() {
    ToggleGroup* joined = _group.Get();
    if (!joined) {
        return;
    }
    joined->RegisterToggle(*this);
    if (_isOn && ActiveGroup()) {
        joined->NotifyToggleOn(*this, true);
    }
}

void Toggle::ShowGraphic() {
    if (Graphic* mark = graphic.Get()) {
        mark->node().SetActive(_isOn);
    }
}

void Toggle::OnPointerClick(PointerEventData& data) {
    if (data.button == PointerButton::Left && isActiveAndEnabled() && IsInteractable()) {
        SetIsOn(!_isOn);
    }
}

}  // namespace engine::ui
