/*
 * Keeps exclusivity from a list of member references rather than from a record of which toggle is
 * on. The on state is read from the toggles at each question, so ActiveToggles is the base of the
 * other queries and of Start. Switching goes back through the toggles' own setters.
 */
#include "engine/ui/ToggleGroup.h"

#include <algorithm>

#include "engine/ui/Toggle.h"

namespace engine::ui {

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> on;
    for (const auto& member : _toggles) {
        if (Toggle* toggle = member.Get(); toggle && toggle->isOn()) {
            on.push_back(toggle);
        }
    }
    return on;
}

bool ToggleGroup::AnyTogglesOn() const { return !ActiveToggles().empty(); }

void ToggleGroup::RegisterToggle(Toggle& toggle) {
    // Registering twice leaves one entry, so a toggle keeps its first place in the order Start
    // relies on.
    if (std::find(_toggles.begin(), _toggles.end(), &toggle) == _toggles.end()) {
        _toggles.emplace_back(&toggle);
    }
}

void ToggleGroup::UnregisterToggle(Toggle& toggle) {
    // References that have become null are dropped in the same pass.
    std::erase_if(_toggles, [&](const Ref<Toggle>& member) { return member == &toggle || !member; });
}

void ToggleGroup::NotifyToggleOn(Toggle& toggle, bool sendCallback) {
    // Switching others off may run callbacks that change the membership.
    auto members = _toggles;
    for (const auto& member : members) {
        Toggle* other = member.Get();
        if (!other || other == &toggle) {
            continue;
        }
        if (sendCallback) {
            other->SetIsOn(false);
        } else {
            other->SetIsOnWithoutNotify(false);
        }
    }
}

bool ToggleGroup::CanSwitchOff(const Toggle& toggle) const {
    auto on = ActiveToggles();
    return allowSwitchOff || std::any_of(on.begin(), on.end(), [&](const Toggle* other) { return other != &toggle; });
}

void ToggleGroup::Start() {
    auto on = ActiveToggles();
    if (on.empty() && !allowSwitchOff && !_toggles.empty()) {
        if (Toggle* first = _toggles.front().Get()) {
            first->SetIsOn(true);
        }
    } else if (on.size() > 1) {
        // With the second and third of three members on, the second stays on.
        NotifyToggleOn(*on.front(), true);
    }
}

}  // namespace engine::ui
