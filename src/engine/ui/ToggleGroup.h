#pragma once

#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Ref.h"

namespace engine::ui {

class Toggle;

// Makes its toggles exclusive: at most one is on, and unless switching off
// is allowed, one stays on (the first registered is turned on when the
// group starts with none on). Toggles join with Toggle::SetGroup and are
// members while they are active and enabled.
class ToggleGroup : public Component {
public:
    bool allowSwitchOff = false;

    bool AnyTogglesOn() const;
    // The members that are on, in the order they joined.
    std::vector<Toggle*> ActiveToggles() const;

    // Called by the toggles.
    void RegisterToggle(Toggle& toggle);
    void UnregisterToggle(Toggle& toggle);
    // Turns every member but this one off, with or without their callbacks.
    void NotifyToggleOn(Toggle& toggle, bool sendCallback);
    // Whether the toggle may turn off: the group allows it, or another member is on.
    bool CanSwitchOff(const Toggle& toggle) const;

protected:
    void Start() override;

private:
    std::vector<Ref<Toggle>> _toggles;
};

}  // namespace engine::ui
