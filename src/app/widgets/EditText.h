#pragma once

#include "engine/core/Routine.h"
#include "engine/ui/InputField.h"

namespace ktplox {

// The app's text field. On the phone, closing the on-screen keyboard does
// not take the focus from a field, so while a field is focused it watches
// the keyboard and gives up the selection once the keyboard has gone.
class EditText : public engine::ui::InputField {
public:
    // Screen height minus the height the host's window keeps visible. A host
    // failure reaches the caller.
    int KeyboardHeight() const;
    bool IsKeyboardVisible() const { return KeyboardHeight() > 0; }
    // The event system's current selection is this field.
    bool IsSelected() const;

    void OnSelect(engine::ui::BaseEventData& data) override;
    void OnDeselect(engine::ui::BaseEventData& data) override;

private:
    static constexpr float KEYBOARD_CHECK_INTERVAL = 0.5f;

    // Waits for the keyboard to show, then polls until it hides and clears
    // the selection. A failing host query ends it; the field stays usable.
    engine::Routine CheckKeyboardRoutine();

    engine::RoutineHandle _checkKeyboardRoutine;
};

}  // namespace ktplox
