/*
 * Drops a text field's focus once the on-screen keyboard has gone. On a device, selecting the
 * field starts a routine that waits for the keyboard and then polls it for as long as the field
 * stays selected; deselecting stops it. Both handlers work on one routine handle, and a new
 * selection stops the old watch first, so two never poll side by side.
 */
#include "app/widgets/EditText.h"

#include "app/foundation/AppLogger.h"
#include "app/foundation/BridgeUtils.h"
#include "engine/core/Application.h"
#include "engine/core/Screen.h"
#include "engine/ui/EventSystem.h"

namespace ktplox {

using engine::ui::EventSystem;

int EditText::KeyboardHeight() const {
    // With a screen of 2400 and 1500 left visible the keyboard takes 900; equal heights give 0,
    // which counts as hidden.
    return engine::Screen::Height() - BridgeUtils::WindowVisibleDisplayFrameHeight();
}

bool EditText::IsSelected() const {
    const EventSystem* events = EventSystem::Current();
    return events && events->currentSelectedGameObject() == &node();
}

void EditText::OnSelect(engine::ui::BaseEventData& data) {
    InputField::OnSelect(data);
    AppLogger::Default().VerboseFormat("OnSelect: {0}", node().Path());
    _checkKeyboardRoutine.Stop();
    if (engine::Application::Platform() == engine::RuntimePlatform::Device) {
        _checkKeyboardRoutine = StartRoutine(CheckKeyboardRoutine());
    }
}

void EditText::OnDeselect(engine::ui::BaseEventData& data) {
    InputField::OnDeselect(data);
    AppLogger::Default().VerboseFormat("OnDeselect: {0}", node().Path());
    _checkKeyboardRoutine.Stop();
}

engine::Routine EditText::CheckKeyboardRoutine() {
    // The keyboard is not up yet right after the selection; without this wait the first check
    // would drop the focus at once.
    co_await engine::Until([this] { return IsKeyboardVisible(); });
    while (IsSelected()) {
        if (!IsKeyboardVisible()) {
            AppLogger::Default().Verbose("input keyboard is hide, deselect edit text");
            if (EventSystem* events = EventSystem::Current()) {
                events->SetSelectedGameObject(nullptr);
            }
            co_return;
        }
        co_await engine::Seconds(KEYBOARD_CHECK_INTERVAL);
    }
}

}  // namespace ktplox
